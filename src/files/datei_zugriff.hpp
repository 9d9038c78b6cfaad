#pragma once
// Bounded reading and atomic replacing of the program's small local files (token file,
// plug-in store, activation list). Nothing here throws.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tandrel {

// What tells one version of a file from another: a replacement through a rename brings a
// new file number, an edit in place a new size or modification time.
struct DateiKennung {
  std::uint64_t geraet = 0;
  std::uint64_t nummer = 0;
  std::uint64_t groesse = 0;
  std::int64_t geaendert_ns = 0;
  bool operator==(const DateiKennung&) const = default;
};

// The identity of the file the path names, following links; nullopt on any failure.
std::optional<DateiKennung> datei_kennung(const std::filesystem::path& datei);

// The bytes of a regular file of at most max_bytes. Never blocks on a FIFO and does not
// trust the size on record (files under /proc report 0), so at most max_bytes + 1 bytes
// are read. nullopt when the file is larger, is no regular file, or on any other failure.
std::optional<std::string> datei_lesen_begrenzt(const std::filesystem::path& datei, std::size_t max_bytes);

// Replaces ziel with exactly these bytes: a temporary file in the same folder is written,
// flushed to disk and renamed over ziel, so a reader sees the old or the new file, never a
// part. With rechte the file gets those permission bits; without, those of the file it
// replaces (on POSIX the read, write and execute bits only), and a new file the default
// ones (0666 reduced by the umask). On failure the temporary file is removed,
// ziel stays as it was and the result is false; with grund, it then holds the system's
// reason for the failing step.
bool datei_atomar_schreiben(const std::filesystem::path& ziel, std::string_view bytes,
                            std::optional<std::filesystem::perms> rechte, std::error_code* grund = nullptr);

// Whether pfad names an existing file that is not to be written: one without any write
// bit (on Windows: marked read-only), or on POSIX one the user may not write. A rename
// would replace it all the same, so a caller that writes the user's own files asks first.
bool datei_schreibgeschuetzt(const std::filesystem::path& pfad);

enum class EndpfadFehler { keiner, kreis, ziel_ordner_fehlt, unlesbar };

struct Endpfad {
  std::filesystem::path pfad;
  EndpfadFehler fehler = EndpfadFehler::keiner;
};

// The path that finally receives a write to pfad: symbolic links in its last component
// are followed, a relative one from the folder of the link, at most 40 of them (more is
// taken for a loop). A path that is no link is its own result, whether it exists or not.
// A link to nothing names its target when the target's folder exists; otherwise
// ziel_ordner_fehlt. Writing to the result keeps the user's links in place.
Endpfad verknuepfungen_folgen(const std::filesystem::path& pfad);

// An exclusive advisory lock shared between processes, taken on a lock file of its own
// (created owner-only) and held until destruction. Taking it retries until `geduld` has
// passed, so a stuck holder delays the caller but never blocks it for good. POSIX: flock;
// the lock file is removed again before release, and a taker keeps the lock only when the
// name still names the file it locked. Windows: LockFileEx on a lock file that stays.
class DateiSperre {
 public:
  enum class Zustand { gehalten, belegt, fehlgeschlagen };

  DateiSperre(const std::filesystem::path& sperrdatei, std::chrono::milliseconds geduld);
  ~DateiSperre();
  DateiSperre(const DateiSperre&) = delete;
  DateiSperre& operator=(const DateiSperre&) = delete;

  Zustand zustand() const { return zustand_; }

 private:
  std::filesystem::path datei_;
  Zustand zustand_ = Zustand::fehlgeschlagen;
#ifdef _WIN32
  void* griff_ = nullptr;
#else
  int fd_ = -1;
#endif
};

enum class UmbenennenErgebnis { umbenannt, ziel_existiert, fehlgeschlagen };

// Renames alt to neu unless neu already exists; an existing neu is never replaced.
UmbenennenErgebnis umbenennen_ohne_ersetzen(const std::filesystem::path& alt, const std::filesystem::path& neu);

}  // namespace tandrel
