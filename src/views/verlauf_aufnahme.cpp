#include "views/verlauf_aufnahme.hpp"

#include "gemeinsam/dokument.hpp"
#include "views/anzeige.hpp"
#include "views/urteil.hpp"

namespace tandrel {
namespace {

std::string voller_text(const Json* wert) {
  if (!wert || wert->is_null()) return {};
  if (wert->is_string()) return wert->get<std::string>();
  return textform(*wert);
}

}  // namespace

std::optional<std::string> verlauf_schluessel(const Json& d) {
  const Json* lauf = feld(d, "lauf");
  if (ist_leer(lauf) || !(lauf->is_string() || lauf->is_number())) return std::nullopt;
  return einzeilig(textform(*lauf), ZAHL_ZEICHEN);
}

VerlaufLauf verlauf_lauf(const Json& d, const std::string& dienst, const std::string& signatur,
                         std::int64_t zeit) {
  VerlaufLauf l;
  l.dienst = dienst;
  l.lauf = verlauf_schluessel(d).value_or("?");
  l.signatur = signatur;
  l.mission = voller_text(feld(d, "mission"));
  l.strateg = voller_text(feld(d, "strateg"));
  if (const Json* macher = feld(d, "macher"); macher && macher->is_array()) {
    l.macher = static_cast<std::int64_t>(macher->size());
    for (const Json& m : *macher) {
      const std::string text = voller_text(feld(m, "text"));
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
