// The run history in the console: the swarm's run goes to the history's
// writer, each state that decides something at once and a live run's newer
// states at most once per VERLAUF_TAKT, and the VERLAUF tab reads what it
// wrote.

#include <chrono>

#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "history/verlauf_schreiber.hpp"
#include "history/verlauf_takt.hpp"
#include "service/poll_snapshot.hpp"
#include "tk/tk_layer.hpp"
#include "ui/dokument.hpp"
#include "views/lauf_nummer.hpp"
#include "views/urteil.hpp"
#include "views/verlauf_ansicht.hpp"
#include "views/verlauf_aufnahme.hpp"

namespace tandrel {

void TandrelClient::_build_verlauf(const std::string& frame) {
  verlauf_ = std::make_unique<VerlaufAnsicht>(tk_, schrift, arbeitspool, lebenszeichen(), konfig_->verlauf_datei);
  verlauf_->_build_verlauf(frame);
  if (konfig_->verlauf_datei.empty()) {
    verlauf_->hinweis_zeigen("Verlauf wird nicht aufgezeichnet");
    return;
  }
  // The writer reports on its own thread; the news crosses to the UI thread
  // and is dropped once the window is gone.
  std::shared_ptr<tk::UiWarteschlange> ui = tk_.ui();
  std::weak_ptr<const void> lebenszeichen = this->lebenszeichen();
  VerlaufSchreiber::Rueckmeldung r;
  r.hinweis = [this, ui, lebenszeichen](const std::string& text) {
    ui->post([this, lebenszeichen, text] {
      if (lebenszeichen.lock()) verlauf_->hinweis_zeigen(text);
    });
  };
  r.geschrieben = [this, ui, lebenszeichen] {
    ui->post([this, lebenszeichen] {
      if (lebenszeichen.lock() && _aktiver_tab == "VERLAUF") verlauf_->neu_laden();
    });
  };
  verlauf_schreiber_ = std::make_unique<VerlaufSchreiber>(konfig_->verlauf_datei, std::move(r));
  // The interval runs on the window's timers, which tests can stop and move on.
  verlauf_takt_ = std::make_unique<VerlaufTakt>(
      *verlauf_schreiber_, [this, lebenszeichen](std::chrono::milliseconds dauer, std::function<void()> fn) {
        tk_.nach(dauer, [lebenszeichen, fn = std::move(fn)] {
          if (lebenszeichen.lock()) fn();
        });
      });
  // A replaced state may hold the last reference to a document of megabytes.
  verlauf_takt_->abgeben = [z = zustand](std::function<VerlaufLauf()> bauen) {
    z->zurueckgeben(std::make_shared<const std::function<VerlaufLauf()>>(std::move(bauen)));
  };
}

void TandrelClient::verlauf_abschliessen() {
  // The live run's newest state, held back for its interval, is kept too.
  if (verlauf_takt_) verlauf_takt_->abschliessen();
  if (verlauf_schreiber_) verlauf_schreiber_->beenden(konfig_->verlauf_schlussfrist);
}

void TandrelClient::verlauf_aufnehmen(const DokumentPtr& dokument) {
  if (!verlauf_schreiber_ || !dokument) return;
  const std::optional<std::string> lauf = lauf_schluessel(dokument->wert);
  // The list tells a run still at work from one left without a verdict by
  // this: the service names it in its latest document, as running.
  const Json* status = feld(dokument->wert, "status");
  const bool laeuft = status && status->is_string() && status->get_ref<const Json::string_t&>() == "running";
  verlauf_->laufend_setzen(lauf && laeuft ? std::optional<VerlaufLaufend>({konfig_->api, *lauf}) : std::nullopt);
  if (!lauf) {
    // The run is no longer the service's current one: its last state is kept.
    verlauf_takt_->loslassen();
    return;
  }
  // What decides a run: its status and the verdict of its synthesis.
  std::string entscheidung = status && status->is_string() ? status->get<std::string>() : std::string();
  const Json* synthese = feld(feld(dokument->wert, "synthese"), "text");
  if (synthese && synthese->is_string()) {
    entscheidung += '\n';
    entscheidung += urteil_finden(synthese->get_ref<const Json::string_t&>()).value_or("");
  }
  const std::int64_t zeit =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Only the key is read here; the rest, the document's text above all, is
  // made on the writer's thread, and only for a state that is written.
  verlauf_takt_->melden(konfig_->api, *lauf, std::move(entscheidung), [dokument, dienst = konfig_->api, zeit] {
    return verlauf_lauf(dokument->wert, dienst, dokument->signatur, zeit);
  });
}

}  // namespace tandrel
