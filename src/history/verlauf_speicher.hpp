#pragma once
// The run history: every run the console has seen, kept in one SQLite
// database (WAL, owner-only) with a full-text index over its texts. One
// VerlaufSpeicher is one connection and belongs to one thread at a time: the
// writer thread has its own, each read opens its own on a worker.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

// Kept at most; beyond either bound the oldest runs go first.
inline constexpr std::int64_t VERLAUF_MAX_LAEUFE = 20'000;
inline constexpr std::int64_t VERLAUF_MAX_BYTES = 500ll << 20;
// Each text of a run is cut to this many bytes; a larger document is not kept
// (its run keeps its columns, its document is stored empty).
inline constexpr std::size_t VERLAUF_MAX_TEXT_BYTES = 16u << 20;
// A row of the list carries at most this many characters of the mission.
inline constexpr std::size_t VERLAUF_MISSION_ZEICHEN = 2000;
// A search ranks the newest this many matching runs; a word that nearly
// every run holds would otherwise have each of them scored before the first
// page could be shown.
inline constexpr std::size_t VERLAUF_RANG_FENSTER = 2000;

// One run as the writer stores it: the columns the list and the search need,
// and the status document itself (its JSON text) for the detail view.
struct VerlaufLauf {
  std::string dienst;    // the service's address: runs of two services never mix
  std::string lauf;      // the run's key: its whole number with its type (lauf_schluessel_bilden)
  std::string signatur;  // the document's signature; an equal one changes nothing
  std::string mission;
  std::string strateg;
  std::string macher_texte;  // every maker's text, one after the other
  std::string synthese;
  std::optional<std::string> urteil;  // "GO", "NACHBESSERN"
  std::optional<double> dauer_s;      // timing.total_s
  std::int64_t macher = 0;
  std::string dokument;  // the raw status document (JSON text)
  std::int64_t zeit = 0;  // when this state was seen, in seconds since 1970
};

// A row of the list: a run, newest first; with a search, the matching part of
// its texts.
struct VerlaufZeile {
  std::int64_t id = 0;
  std::string dienst;
  std::string lauf;  // the run's key; lauf_schluessel_text gives the number to show
  std::int64_t beginn = 0;  // first seen, seconds since 1970
  std::string mission;
  std::optional<std::string> urteil;
  std::optional<double> dauer_s;
  std::int64_t macher = 0;
  // With a search: a piece of the text that matched, the match marked by
  // AUSSCHNITT_AN / AUSSCHNITT_AUS; empty otherwise.
  std::string ausschnitt;
};

// The marks around a match in VerlaufZeile::ausschnitt (control characters
// that no stored text holds: the texts are cleaned of them when stored).
inline constexpr char AUSSCHNITT_AN = '\x02';
inline constexpr char AUSSCHNITT_AUS = '\x03';

// How much the history holds: runs and bytes of the database file.
struct VerlaufStand {
  std::int64_t laeufe = 0;
  std::int64_t bytes = 0;
};

// What opening found. A database that was corrupt or no database at all was
// moved aside (beiseite names where) and a new one begun.
struct VerlaufOeffnung {
  std::unique_ptr<class VerlaufSpeicher> speicher;  // null when it cannot be opened at all
  std::optional<std::filesystem::path> beiseite;
  std::string fehler;  // why not, when speicher is null; SPEICHER_BESETZT while locked
};

// What opening for reading found.
struct VerlaufLesezugriff {
  std::unique_ptr<class VerlaufSpeicher> speicher;  // null when there is no history yet or it cannot be read
  std::string fehler;  // why it cannot be read; empty when there is no file yet
};

class VerlaufSpeicher {
 public:
  // Opens or creates the database (folder 0700, file 0600, WAL, busy timeout)
  // and its tables.
  static VerlaufOeffnung oeffnen(const std::filesystem::path& datei);
  // Opens an existing database for reading only: never creates, changes or
  // moves it, nor blocks on what lies beside it. Without usable -wal and
  // -shm files it reads the file alone, as long as no log holds changes.
  static VerlaufLesezugriff oeffnen_lesend(const std::filesystem::path& datei);
  ~VerlaufSpeicher();
  VerlaufSpeicher(const VerlaufSpeicher&) = delete;
  VerlaufSpeicher& operator=(const VerlaufSpeicher&) = delete;

  // Inserts or updates the run (dienst, lauf) and its index entry in one
  // transaction, then keeps the bounds. Returns an empty text on success,
  // else the reason ("database or disk is full", "attempt to write a
  // readonly database", …). A corrupt database reports SPEICHER_KAPUTT, one
  // that another connection holds locked beyond the busy timeout
  // SPEICHER_BESETZT.
  std::string speichern(const VerlaufLauf& lauf);
  // How long a write waits for another connection's lock (3 s unless set).
  void sperre_abwarten(std::chrono::milliseconds dauer);
  // Copies the log's pages back into the file and empties the log, waiting
  // for readers at most a moment; false when a reader or writer kept it
  // (the next call tries again, and the log's size bound holds meanwhile).
  bool log_leeren();

  // The newest runs, at most n.
  std::vector<VerlaufZeile> neueste(std::size_t n);
  // Runs whose texts hold every word of the input (the last word also as the
  // beginning of a word), best matches first, at most n, chosen from the
  // newest rang_fenster matching runs (0: from all). Any input is taken
  // literally, never as query syntax.
  std::vector<VerlaufZeile> suchen(std::string_view eingabe, std::size_t n,
                                   std::size_t rang_fenster = VERLAUF_RANG_FENSTER);
  // How many runs hold every word of the input as suchen reads it, before
  // any bound: all runs for an input without a word. nullopt when it cannot
  // be read.
  std::optional<std::int64_t> treffer_zahl(std::string_view eingabe);
  // The stored status document of a run; nullopt when it is gone. Empty for
  // a run whose document was too large to keep.
  std::optional<std::string> dokument(std::int64_t id);
  // A run's columns and texts, without its document; nullopt when it is gone.
  std::optional<VerlaufLauf> texte(std::int64_t id);
  VerlaufStand stand();
  // Why the last neueste, suchen, treffer_zahl, dokument, texte or stand could not read
  // everything; empty when it could. An empty answer with a reason here is
  // no empty history.
  const std::string& lesefehler() const { return lesefehler_; }

  // Lower bounds than VERLAUF_MAX_LAEUFE / VERLAUF_MAX_BYTES, for tests and
  // benchmarks; they hold from the next speichern on.
  void grenzen_setzen(std::int64_t max_laeufe, std::int64_t max_bytes);

  struct Innen;

 private:
  explicit VerlaufSpeicher(std::unique_ptr<Innen> innen);
  std::unique_ptr<Innen> innen_;
  std::string lesefehler_;
};

inline constexpr const char* SPEICHER_KAPUTT = "database disk image is malformed";
// What speichern and oeffnen report while another connection holds the lock.
inline constexpr const char* SPEICHER_BESETZT = "database is locked";

// Moves a damaged database aside as "<name>.kaputt-YYYYMMDD-HHMMSS" (local
// time), its -wal and -shm files with it under the same stamp; no connection
// to it may be open in this process. The new name, or nullopt when the file
// cannot be moved.
std::optional<std::filesystem::path> verlauf_beiseitelegen(const std::filesystem::path& datei);

// Where the history lives: $XDG_DATA_HOME/tandrel-client/verlauf.sqlite3,
// else ~/.local/share/tandrel-client/…; on Windows under %LOCALAPPDATA%.
std::filesystem::path verlauf_pfad(const std::filesystem::path& home);

}  // namespace tandrel
