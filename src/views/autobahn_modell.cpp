#include "views/autobahn_modell.hpp"

#include "ui/dokument.hpp"
#include "ui/aussehen.hpp"
#include "ui/leer_hinweis.hpp"
#include "views/anzeige.hpp"

namespace tandrel {

const StufenTag STUFEN_TAGS[6] = {
    {"MISSION", "#9a948a"}, {"ARCHITEKT", BLUE}, {"PLANER", "#e879f9"},
    {"CODER", "#f4b03c"},   {"KALKULATOR", TEAL}, {"SYNTHESE", SIGNAL},
};

namespace {

constexpr std::size_t AUFGABE_ZEICHEN = 300;
constexpr std::size_t TURN_ZEICHEN = 1200;
// Display cuts for the other texts from the document: the run and working
// labels are single lines, the task label wraps to a few lines at most, and
// the head line of a turn stays one line of the pipeline text.
constexpr std::size_t LAUF_ZEICHEN = 12;
constexpr std::size_t ARBEIT_ZEICHEN = 60;
constexpr std::size_t AUFGABE_ZEILEN = 8;
constexpr std::size_t STUFE_ZEICHEN = 32;

std::string stufen_tag(const std::string& stufe) {
  for (const auto& tag : STUFEN_TAGS) {
    if (stufe == tag.name) return tag.name;
  }
  return "body";
}

}  // namespace

AutobahnModell autobahn_modell(const Json& d) {
  AutobahnModell m;
  m.lauf_text = "Lauf " + einzeilig(text_wenn_fehlend(feld(d, "lauf"), "?"), LAUF_ZEICHEN) + " · " +
                einzeilig(text_wenn_leer(feld(d, "updated"), ""), ZEIT_ZEICHEN);
  const Json* working = feld(d, "working");
  m.arbeit_text =
      "▶ " + einzeilig(ist_leer(working) ? text_wenn_fehlend(feld(d, "status"), "?") : textform(*working), ARBEIT_ZEICHEN);
  m.aufgabe = fuer_label(text_wenn_leer(feld(d, "aufgabe"), ""), AUFGABE_ZEICHEN, AUFGABE_ZEILEN);

  const Json* turns = feld(d, "turns");
  if (m.aufgabe.empty()) m.leer_text = LEER_AUTOBAHN;
  if (ist_leer(turns) || !turns->is_array()) return m;
  m.stuecke.reserve(4 * turns->size());
  for (const Json& turn : *turns) {
    // A turn that is no object has nothing to show.
    if (!turn.is_object()) continue;
    const std::string stufe = gross(einzeilig(text_wenn_leer(feld(turn, "stage"), ""), STUFE_ZEICHEN));
    m.stuecke.push_back({"▸ " + stufe, stufen_tag(stufe)});
    m.stuecke.push_back({"  " + einzeilig(text_wenn_fehlend(feld(turn, "city"), "—"), MODELL_ZEICHEN) + "  ", "city"});
    m.stuecke.push_back({einzeilig(text_wenn_leer(feld(turn, "ts"), ""), ZEIT_ZEICHEN) + "\n", "ts"});
    m.stuecke.push_back({kuerze(ohne_rand(text_wenn_leer(feld(turn, "text"), "")), TURN_ZEICHEN) + "\n\n", "body"});
  }
  if (!m.stuecke.empty()) m.leer_text.reset();
  return m;
}

}  // namespace tandrel
