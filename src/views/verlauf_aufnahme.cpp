#include "views/verlauf_aufnahme.hpp"

#include "ui/dokument.hpp"
#include "views/lauf_nummer.hpp"
#include "views/urteil.hpp"

namespace tandrel {
namespace {

std::string voller_text(const Json* wert) {
  if (!wert || wert->is_null()) return {};
  if (wert->is_string()) return wert->get<std::string>();
  return textform(*wert);
}

}  // namespace

VerlaufLauf verlauf_lauf(const Json& d, const std::string& dienst, const std::string& signatur,
                         std::int64_t zeit) {
  VerlaufLauf l;
  l.dienst = dienst;
  l.lauf = lauf_schluessel(d).value_or("?");
  l.signatur = signatur;
  l.mission = voller_text(feld(d, "mission"));
  // A strategist as an object keeps its model's name beside its text; a
  // plain text is its text.
  const Json* strateg = feld(d, "strateg");
  l.strateg = voller_text(strateg && strateg->is_object() ? feld(strateg, "text") : strateg);
  if (const Json* macher = feld(d, "macher"); macher && macher->is_array()) {
    l.macher = static_cast<std::int64_t>(macher->size());
    for (const Json& m : *macher) {
      // A text is appended where it lies; only other values are written out first.
      const Json* wert = feld(m, "text");
      const std::string anders = wert && !wert->is_string() ? voller_text(wert) : std::string();
      const std::string& text = wert && wert->is_string() ? wert->get_ref<const Json::string_t&>() : anders;
      if (text.empty()) continue;
      if (!l.macher_texte.empty()) l.macher_texte += "\n\n";
      l.macher_texte += text;
    }
  }
  const Json* synthese = feld(feld(d, "synthese"), "text");
  l.synthese = voller_text(synthese);
  if (synthese && synthese->is_string()) l.urteil = urteil_finden(l.synthese);
  if (const Json* gesamt = feld(feld(d, "timing"), "total_s"); gesamt && gesamt->is_number()) {
    l.dauer_s = gesamt->get<double>();
  }
  l.dokument = json_schreiben(d);
  l.zeit = zeit;
  return l;
}

}  // namespace tandrel
