#include "service/refresh_plan.hpp"

#include "service/poller.hpp"
#include "text/ortszeit.hpp"

namespace tandrel {
namespace {

// "n" for no value and "t…" for a text keep the absence apart from every text.
std::string err_signatur(const std::optional<std::string>& err) { return err ? "t" + *err : "n"; }

bool vorhanden(const DokumentPtr& d) { return d && d->vorhanden; }

const std::string& leere_liste_signatur() {
  static const std::string sig = LEERE_LISTE_SIGNATUR;
  return sig;
}

}  // namespace

std::string banner_text(const std::string& err, const std::string& uhrzeit) {
  std::string text = "Keine aktuellen Daten: " + err;
  if (!uhrzeit.empty()) text += " — Stand " + uhrzeit;
  return text;
}

StandHinweis stand_hinweis(const std::optional<std::string>& err, const std::optional<std::time_t>& stand) {
  StandHinweis h;
  if (!err || err->empty()) return h;
  const std::string uhrzeit = stand ? ortszeit_text(*stand, "%H:%M:%S") : std::string();
  h.banner = banner_text(*err, uhrzeit);
  if (!uhrzeit.empty()) h.stand = "Stand " + uhrzeit;
  h.veraltet = true;
  h.schluessel_abgelehnt = *err == TEXT_SCHLUESSEL_FALSCH;
  return h;
}

bool _geaendert(Signaturen& sigs, const std::string& key, const std::string& signatur) {
  auto it = sigs.find(key);
  if (it != sigs.end() && it->second == signatur) return false;
  sigs[key] = signatur;
  return true;
}

RefreshPlan refresh_planen(const PollSnapshot& s, Signaturen& sigs) {
  RefreshPlan plan;
  const bool fehler = s.err && !s.err->empty();
  if (_geaendert(sigs, "err", err_signatur(s.err))) {
    if (fehler) {
      plan.offline_text = "offline — " + *s.err;
    } else {
      // The swarm view restores the status line's normal text when it redraws.
      sigs.erase("schwarm");
    }
  }
  // A good pass between two ticks that fail alike moves the time all the same.
  const std::string stand_signatur = err_signatur(s.err) + "|" + (s.stand ? std::to_string(*s.stand) : "n");
  if (_geaendert(sigs, "stand", stand_signatur)) plan.stand = stand_hinweis(s.err, s.stand);
  if (!fehler && vorhanden(s.schwarm_data) && _geaendert(sigs, "schwarm", s.schwarm_data->signatur)) {
    plan.schwarm = s.schwarm_data;
  }
  if (vorhanden(s.ab_data) && _geaendert(sigs, "ab", s.ab_data->signatur)) plan.autobahn = s.ab_data;

  const std::string& macher_sig = s.schwarm_data ? s.schwarm_data->macher_signatur : leere_liste_signatur();
  if (vorhanden(s.bel_data) && _geaendert(sigs, "bel", s.bel_data->signatur + "|" + macher_sig)) {
    plan.belegschaft = s.bel_data;
    if (s.schwarm_data) plan.macher = s.schwarm_data->macher;
  }
  return plan;
}

}  // namespace tandrel
