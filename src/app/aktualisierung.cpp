// The refresh tick on the UI thread: copy the poll snapshot, show or clear the
// offline state, and hand each changed document to its view.

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <mutex>

#include "app/konfiguration.hpp"
#include "app/live_modelle.hpp"
#include "app/tandrel_client.hpp"
#include "service/geteilter_zustand.hpp"
#include "service/refresh_plan.hpp"
#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"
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

// What one tick hands over: the copy of the snapshot that the plan's
// documents belong to, the models made for them and how far it has come.
struct TickArbeit {
  PollSnapshot kopie;
  RefreshPlan plan;
  std::shared_ptr<LiveModelle> modelle;
  int schritt = 0;
};

namespace {

// The three views update one after another; once their updates have taken
// the tick's share of a turn of the event loop (tick_anteil), the rest comes
// in a later turn, so that input and drawing get their turn in between and
// the window never stalls for the sum of the three. Small documents stay
// within it, so their tick updates every view at once.
constexpr int TICK_SCHRITTE = 3;

}  // namespace

void TandrelClient::_refresh() {
  // A tick called while an earlier one still has views to update (a test,
  // or a redraw on demand) finishes that one first, so that no view is left
  // with a document older than the signatures say it shows.
  if (tick_rest_) {
    if (_after_id) tk_.abbrechen(*_after_id);
    _refresh_weiter(std::shared_ptr<TickArbeit>(std::move(tick_rest_)), true);
  }
  _after_id.reset();
  auto arbeit = std::make_shared<TickArbeit>();
  {
    std::lock_guard<std::mutex> sperre(zustand->lock);
    arbeit->kopie = zustand->snapshot;
  }
  arbeit->plan = refresh_planen(arbeit->kopie, _sigs);
  const RefreshPlan& plan = arbeit->plan;
  // The models that the poller made for exactly these documents; the
  // updaters take them instead of making them here.
  if (plan.schwarm || plan.autobahn || plan.belegschaft) {
    arbeit->modelle = std::make_shared<LiveModelle>(passende_modelle(arbeit->kopie));
    // A tick with something to show finds every view there to show it.
    restliche_tabs_bauen();
  }
  if (plan.offline_text) {
    aktualisieren("Status", [&] { tk_.konfiguriere(fenster_.status, {"-text", *plan.offline_text, "-foreground", ALARM}); });
  }
  if (plan.stand) aktualisieren("Stand", [&] { stand_zeigen(*plan.stand); });
  _refresh_weiter(arbeit);
}

void TandrelClient::_refresh_weiter(const std::shared_ptr<TickArbeit>& arbeit, bool ganz) {
  _after_id.reset();
  tick_rest_.reset();
  const RefreshPlan& plan = arbeit->plan;
  const auto beginn = std::chrono::steady_clock::now();
  tick_modelle_ = arbeit->modelle;
  // Each turn takes at least one step, so the tick always comes to its end.
  for (bool erster = true; arbeit->schritt < TICK_SCHRITTE; erster = false) {
    // A step that would end past the share starts a turn of its own; a
    // short first step then does not take a long one with it.
    const auto schritt = static_cast<std::size_t>(arbeit->schritt);
    const auto vor_schritt = std::chrono::steady_clock::now();
    if (!ganz && !erster && vor_schritt - beginn + schritt_dauer_[schritt] >= konfig_->tick_anteil) break;
    const bool mit_dokument = schritt == 0 ? !!plan.schwarm : schritt == 1 ? !!plan.autobahn : !!plan.belegschaft;
    switch (arbeit->schritt++) {
      case 0:
        if (plan.schwarm) {
          // The export writes what the view shows.
          schwarm_->dokument_merken(plan.schwarm);
          aktualisieren("SCHWARM", [&] { aktualisiere_schwarm(plan.schwarm->wert); });
          verlauf_aufnehmen(plan.schwarm);
        }
        break;
      case 1:
        if (plan.autobahn) aktualisieren("AUTOBAHN", [&] { aktualisiere_autobahn(plan.autobahn->wert); });
        break;
      default:
        if (plan.belegschaft) {
          aktualisieren("BELEGSCHAFT", [&] { aktualisiere_belegschaft(plan.belegschaft->wert, plan.macher); });
        }
        break;
    }
    if (mit_dokument) schritt_dauer_[schritt] = std::chrono::steady_clock::now() - vor_schritt;
  }
  tick_modelle_.reset();
  if (arbeit->schritt >= TICK_SCHRITTE) tick_abschliessen(*arbeit);
  if (ganz || zustand->_stop.ist_gesetzt()) return;
  if (arbeit->schritt < TICK_SCHRITTE) {
    // The rest of this tick first; the next tick is armed when it is done.
    tick_rest_ = arbeit;
    _after_id = tk_.nach(std::chrono::milliseconds(0), [this, arbeit] { _refresh_weiter(arbeit); });
    return;
  }
  _after_id = tk_.nach(konfig_->refresh_takt, [this] { _refresh(); });
}

void TandrelClient::tick_abschliessen(TickArbeit& arbeit) {
  // The views now show this tick's documents and have let go of the last
  // tick's, which this holds: often their last reference here, they go back
  // to the poller together with the models made for them.
  std::vector<std::shared_ptr<const void>> vorige = std::move(vorige_dokumente_);
  vorige_dokumente_ = {std::move(arbeit.kopie.schwarm_data), std::move(arbeit.kopie.ab_data),
                       std::move(arbeit.kopie.bel_data)};
  arbeit.plan = RefreshPlan{};
  zustand->zurueckgeben(std::move(arbeit.modelle));
  zustand->zurueckgeben(std::move(arbeit.kopie.aufbereitung));
  for (std::shared_ptr<const void>& dokument : vorige) zustand->zurueckgeben(std::move(dokument));
}

}  // namespace tandrel
