#include "service/poller.hpp"

#include <chrono>

namespace tandrel {
namespace {

struct PollZeile {
  const Endpunkt* endpunkt;
  DokumentPtr PollSnapshot::*feld;
};

const PollZeile POLL_TABELLE[] = {
    {&endpunkte::STATUS, &PollSnapshot::schwarm_data},
    {&endpunkte::AUTOBAHN, &PollSnapshot::ab_data},
    {&endpunkte::BELEGSCHAFT, &PollSnapshot::bel_data},
};

}  // namespace

Poller::Poller(std::shared_ptr<GeteilterZustand> zustand, std::shared_ptr<const Dienst> dienst,
               std::chrono::milliseconds pause)
    : zustand_(std::move(zustand)), dienst_(std::move(dienst)), pause_(pause) {}

void Poller::_poll() {
  while (!zustand_->_stop.ist_gesetzt()) {
    _fetch_alle();
    zustand_->durchlaeufe.fetch_add(1);
    if (zustand_->_stop.warten(pause_)) break;
  }
}

void Poller::_fetch_alle() {
  // One copy of the token serves the whole pass.
  std::string token;
  try {
    token = zustand_->token.lesen();
  } catch (...) {
    return;
  }
  if (token.empty()) return;

  DokumentPtr ergebnisse[std::size(POLL_TABELLE)];
  std::optional<std::string> fehler;
  for (std::size_t i = 0; i < std::size(POLL_TABELLE); ++i) {
    // Whatever a step throws (running out of memory, say) ends as this row's failure,
    // like any other, and not as the end of the poller thread.
    try {
      Ergebnis e = dienst_->get_json(*POLL_TABELLE[i].endpunkt, token);
      if (e.ok()) {
        // Prepared here, off the UI thread.
        ergebnisse[i] = dokument_vorbereiten(std::move(e.wert));
      } else if (e.ist_status() && e.status == 401) {
        fehler = TEXT_SCHLUESSEL_FALSCH;
        break;
      } else if (e.ist_status()) {
        fehler = "HTTP " + std::to_string(e.status);
      } else {
        fehler = fehlermeldung(e, 40);
      }
    } catch (...) {
      fehler = TEXT_INTERNER_FEHLER;
    }
  }

  {
    std::lock_guard<std::mutex> sperre(zustand_->lock);
    for (std::size_t i = 0; i < std::size(POLL_TABELLE); ++i) {
      // The replaced document moves into ergebnisse[i] and is freed after the
      // lock is released: freeing megabytes must not hold up the UI's copy.
      if (ergebnisse[i]) std::swap(zustand_->snapshot.*POLL_TABELLE[i].feld, ergebnisse[i]);
    }
    zustand_->snapshot.err = std::move(fehler);
  }
}

}  // namespace tandrel
