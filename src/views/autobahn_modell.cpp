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
  // Every text is read as a view into the document and copied only as far as
  // its cut: a pipeline holds a thousand turns of any length.
  std::string puffer;
  AutobahnModell m;
  m.lauf_text = "Lauf " + einzeilig(sicht_wenn_fehlend(feld(d, "lauf"), "?", puffer), LAUF_ZEICHEN) + " · ";
  m.lauf_text += einzeilig(sicht_wenn_leer(feld(d, "updated"), "", puffer), ZEIT_ZEICHEN);
  const Json* working = feld(d, "working");
  m.arbeit_text = "▶ " + einzeilig(ist_leer(working) ? sicht_wenn_fehlend(feld(d, "status"), "?", puffer)
                                                     : sicht_wenn_fehlend(working, "", puffer),
                                   ARBEIT_ZEICHEN);
  m.aufgabe = fuer_label(sicht_wenn_leer(feld(d, "aufgabe"), "", puffer), AUFGABE_ZEICHEN, AUFGABE_ZEILEN);

  const Json* turns = feld(d, "turns");
  if (m.aufgabe.empty()) m.leer_text = LEER_AUTOBAHN;
  if (ist_leer(turns) || !turns->is_array()) return m;
  m.stuecke.reserve(4 * turns->size());
  for (const Json& turn : *turns) {
    // A turn that is no object has nothing to show.
    if (!turn.is_object()) continue;
    // One walk over the turn's members instead of a search per member.
    const Json *stage = nullptr, *city = nullptr, *ts = nullptr, *text = nullptr;
    for (auto it = turn.begin(); it != turn.end(); ++it) {
      const std::string_view name = it.key();
      const Json** ziel = name == "stage"  ? &stage
                          : name == "city" ? &city
                          : name == "ts"   ? &ts
                          : name == "text" ? &text
                                           : nullptr;
      if (ziel && !*ziel) *ziel = &*it;
    }
    const std::string stufe = gross(einzeilig(sicht_wenn_leer(stage, "", puffer), STUFE_ZEICHEN));
    m.stuecke.push_back({"▸ " + stufe, stufen_tag(stufe)});
    m.stuecke.push_back({"  " + einzeilig(sicht_wenn_fehlend(city, "—", puffer), MODELL_ZEICHEN) + "  ", "city"});
    m.stuecke.push_back({einzeilig(sicht_wenn_leer(ts, "", puffer), ZEIT_ZEICHEN) + "\n", "ts"});
    std::string body(ohne_rand_gekuerzt(sicht_wenn_leer(text, "", puffer), TURN_ZEICHEN));
    body += "\n\n";
    m.stuecke.push_back({std::move(body), "body"});
  }
  if (!m.stuecke.empty()) m.leer_text.reset();
  return m;
}

}  // namespace tandrel
