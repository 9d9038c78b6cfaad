#include "service/poller.hpp"

#include <chrono>

#include "service/antwort_hash.hpp"

#include "text/faden_name.hpp"

#include "service/freispeicher.hpp"

namespace tandrel {
namespace {

struct PollZeile {
  const DienstPfad* pfad;
  DokumentPtr PollSnapshot::*feld;
};

const PollZeile POLL_TABELLE[] = {
    {&dienst_pfade::STATUS, &PollSnapshot::schwarm_data},
    {&dienst_pfade::AUTOBAHN, &PollSnapshot::ab_data},
    {&dienst_pfade::BELEGSCHAFT, &PollSnapshot::bel_data},
};

}  // namespace

Poller::Poller(std::shared_ptr<GeteilterZustand> zustand, std::shared_ptr<const Dienst> dienst,
               std::chrono::milliseconds pause)
    : zustand_(std::move(zustand)), dienst_(std::move(dienst)), pause_(pause) {}

void Poller::_poll() {
  faden_benennen("tandrel-poller");
  while (!zustand_->_stop.ist_gesetzt()) {
    neu_gelesen_ = 0;
    zustand_->zurueckgegebenes_freigeben();
    _fetch_alle();
    // The documents this pass replaced are freed by now, the ones the UI
    // thread let go of after the last pass as well.
    if (neu_gelesen_ >= GROSSE_DOKUMENTE_BYTES) freien_speicher_zurueckgeben();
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
  if (token.empty()) {
    // Without a key nothing is asked, so nothing is kept open either.
    verbindung_.schliessen();
    return;
  }

  DokumentPtr ergebnisse[std::size(POLL_TABELLE)];
  std::optional<std::string> fehler;
  for (std::size_t i = 0; i < std::size(POLL_TABELLE); ++i) {
    // Whatever a step throws (running out of memory, say) ends as this row's failure,
    // like any other, and not as the end of the poller thread.
    try {
      Ergebnis e = dienst_->get_roh(*POLL_TABELLE[i].pfad, token, &verbindung_);
      if (e.ok()) {
        ergebnisse[i] = dokument_aus(i, e.bytes, fehler);
        verbindung_.puffer_zurueckgeben(std::move(e.bytes));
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

  std::shared_ptr<Aufbereitung> aufbereitet = aufbereiten(ergebnisse);
  {
    std::lock_guard<std::mutex> sperre(zustand_->lock);
    if (aufbereiter_) zustand_->snapshot.aufbereitung = std::move(aufbereitet);
    // An unchanged answer brings the very document the snapshot holds, and the swap
    // leaves it there; had anything else been put in its place, it is restored.
    for (std::size_t i = 0; i < std::size(POLL_TABELLE); ++i) {
      // The replaced document moves into ergebnisse[i] and is freed after the
      // lock is released: freeing megabytes must not hold up the UI's copy.
      if (ergebnisse[i]) std::swap(zustand_->snapshot.*POLL_TABELLE[i].feld, ergebnisse[i]);
    }
    if (!fehler) zustand_->snapshot.stand = std::time(nullptr);
    zustand_->snapshot.err = std::move(fehler);
  }
}

std::shared_ptr<Aufbereitung> Poller::aufbereiten(const DokumentPtr (&ergebnisse)[ZEILEN]) {
  if (!aufbereiter_) return nullptr;
  PollSnapshot neu;
  {
    std::lock_guard<std::mutex> sperre(zustand_->lock);
    neu.schwarm_data = zustand_->snapshot.schwarm_data;
    neu.ab_data = zustand_->snapshot.ab_data;
    neu.bel_data = zustand_->snapshot.bel_data;
    neu.aufbereitung = zustand_->snapshot.aufbereitung;
  }
  for (std::size_t i = 0; i < ZEILEN; ++i) {
    if (ergebnisse[i]) neu.*POLL_TABELLE[i].feld = ergebnisse[i];
  }
  // What fails to be prepared is left to the refresh tick, which prepares it
  // itself and reports the failure as it reports any other of a view.
  try {
    return aufbereiter_(neu);
  } catch (...) {
    return nullptr;
  }
}

DokumentPtr Poller::dokument_aus(std::size_t zeile, const std::string& bytes, std::optional<std::string>& fehler) {
  static_assert(std::size(POLL_TABELLE) == ZEILEN);
  const std::uint64_t hash = antwort_hash(bytes);
  std::optional<LetzteAntwort>& letzte = letzte_[zeile];
  if (letzte && letzte->laenge == bytes.size() && letzte->hash == hash) return letzte->dokument;
  Ergebnis gelesen = json_antwort_lesen(bytes);
  if (!gelesen.ok()) {
    fehler = fehlermeldung(gelesen, 40);
    return nullptr;
  }
  // Prepared here, off the UI thread.
  DokumentPtr dokument = dokument_vorbereiten(std::move(gelesen.wert), bytes);
  letzte = LetzteAntwort{hash, bytes.size(), dokument};
  neu_gelesen_ += bytes.size();
  return dokument;
}

}  // namespace tandrel
