#pragma once
// What the VERLAUF tab's list shows for the runs the history returned,
// decided without any widget: one row per run with its time, number,
// mission, verdict, duration and makers, and under it, for a search, the
// matching piece of text with the match marked.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/json_text.hpp"
#include "history/verlauf_speicher.hpp"
#include "views/schwarm_modell.hpp"

namespace tandrel {

// Runs the list asks the history for; older ones are found by searching.
inline constexpr std::size_t VERLAUF_LISTE = 200;
inline constexpr std::size_t VERLAUF_LISTE_MISSION_ZEICHEN = 48;
inline constexpr std::size_t VERLAUF_AUSSCHNITT_ZEICHEN = 160;

struct VerlaufZeilenModell {
  std::int64_t id = 0;
  std::string zeit;     // "16.12.2026 08:03"
  std::string lauf;     // "Lauf 12"
  std::string mission;  // on one line, cut
  std::string urteil;   // "GO", "NACHBESSERN", "läuft" or "—"
  std::string urteil_farbe;
  std::string dauer;   // "15.7 s", empty without a total time
  std::string macher;  // "4 Macher"
  // The matching piece of a searched text, in parts; true marks the match.
  std::vector<std::pair<std::string, bool>> ausschnitt;
};

struct VerlaufListenModell {
  std::vector<VerlaufZeilenModell> zeilen;
  std::string leer;  // shown instead of rows when there are none
  bool fehler = false;  // leer says why the history could not be read
  // For a search, "3 Treffer", and how many of them the list holds when
  // that is fewer; empty otherwise.
  std::string treffer;
};

// The run the service works on now: the one its latest document names while
// that says "running". A run of the history without a verdict is still
// running only when it is this one; any other never got one.
struct VerlaufLaufend {
  std::string dienst;
  std::string lauf;  // the run's key (lauf_schluessel)
};

// suche is the text in the search field, as the list was asked for; fehler
// why the history could not be read, empty when it could; gefunden how many
// runs the search matched, when the history counted them.
VerlaufListenModell verlauf_liste(const std::vector<VerlaufZeile>& zeilen, const std::string& suche,
                                  const std::string& fehler = {},
                                  const std::optional<VerlaufLaufend>& laufend = std::nullopt,
                                  std::optional<std::int64_t> gefunden = std::nullopt);

// Shown in the list, and in the detail for a run, when the history cannot be read.
std::string verlauf_fehler_text(const std::string& grund);

// A run whose document was too large to keep opens with its stored texts:
// a document of their own for the swarm view, in which the makers' texts,
// kept one after the other, stand on one card.
inline constexpr const char* VERLAUF_NUR_TEXTE =
    "Das Dokument dieses Laufs war zu groß zum Speichern; gezeigt werden seine gespeicherten Texte.";
Json verlauf_ersatzdokument(const VerlaufLauf& texte);
// The swarm view's model of that document; its one card says which makers it stands for.
SchwarmModell verlauf_ersatzmodell(const Json& ersatzdokument, std::int64_t macher);

// The line under the list: "12 Läufe gespeichert · 3,4 MB".
std::string verlauf_stand_text(const VerlaufStand& stand);

// A time in seconds since 1970 in local time, "16.12.2026 08:03".
std::string verlauf_zeit(std::int64_t sekunden);

}  // namespace tandrel
