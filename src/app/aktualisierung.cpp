// The refresh tick on the UI thread: copy the poll snapshot, show or clear the
// offline state, and hand each changed document to its view.

#include <cstdio>
#include <exception>

#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "ui/aussehen.hpp"
#include "service/geteilter_zustand.hpp"
#include "service/refresh_plan.hpp"
#include "tk/tk_layer.hpp"
#include "views/schwarm_ansicht.hpp"

namespace tandrel {

void TandrelClient::aktualisieren(const char* ansicht, const std::function<void()>& schritt) {
  // A failing view must not stop the cycle: the other views still update and
  // the tick re-arms. Each distinct failure is reported once.
  try {
    schritt();
  } catch (const std::exception& e) {
    std::string meldung = std::string(ansicht) + ": " + e.what();
    if (gemeldete_fehler_.insert(meldung).second) {
      std::fprintf(stderr, "Aktualisierung fehlgeschlagen, %s\n", meldung.c_str());
      std::fflush(stderr);
    }
  }
}

void TandrelClient::_refresh() {
  _after_id.reset();
  PollSnapshot kopie;
  {
    std::lock_guard<std::mutex> sperre(zustand->lock);
    kopie = zustand->snapshot;
  }
  RefreshPlan plan = refresh_planen(kopie, _sigs);
  // A tick with something to show finds every view there to show it.
  if (plan.schwarm || plan.autobahn || plan.belegschaft) restliche_tabs_bauen();

  if (plan.offline_text) {
    aktualisieren("Status", [&] { tk_.konfiguriere(fenster_.status, {"-text", *plan.offline_text, "-foreground", ALARM}); });
  }
  if (plan.stand) aktualisieren("Stand", [&] { stand_zeigen(*plan.stand); });
  if (plan.schwarm) {
    // The export writes what the view shows.
    schwarm_->dokument_merken(plan.schwarm);
    aktualisieren("SCHWARM", [&] { aktualisiere_schwarm(plan.schwarm->wert); });
    verlauf_aufnehmen(plan.schwarm);
  }
  if (plan.autobahn) aktualisieren("AUTOBAHN", [&] { aktualisiere_autobahn(plan.autobahn->wert); });
  if (plan.belegschaft) {
    aktualisieren("BELEGSCHAFT", [&] { aktualisiere_belegschaft(plan.belegschaft->wert, plan.macher); });
  }

  if (!zustand->_stop.ist_gesetzt()) _after_id = tk_.nach(konfig_->refresh_takt, [this] { _refresh(); });
}

}  // namespace tandrel
