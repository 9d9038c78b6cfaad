#include "service/poller.hpp"

#include <chrono>
#include <cstring>
#include <random>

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

// A fast hash over an answer's bytes, a few times faster than reading them. Its seed
// is drawn once per process, so a server cannot craft two different answers that
// pass for one another; by chance two differ in one case out of 2^64.
std::uint64_t antwort_hash(const std::string& bytes) {
  static const std::uint64_t SAAT = [] {
    std::random_device zufall;
    return (std::uint64_t{zufall()} << 32) ^ zufall();
  }();
  constexpr std::uint64_t K1 = 0x9E3779B97F4A7C15ull;
  constexpr std::uint64_t K2 = 0xC2B2AE3D27D4EB4Full;
  auto mischen = [](std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
  };
  // Four independent lanes, so that the multiplications overlap.
  std::uint64_t spur[4] = {SAAT, SAAT ^ K1, SAAT ^ K2, SAAT + K1 + K2};
  const char* p = bytes.data();
  std::size_t rest = bytes.size();
  while (rest >= 32) {
    for (std::uint64_t& h : spur) {
      std::uint64_t wort;
      std::memcpy(&wort, p, 8);
      h = ((h ^ (wort * K2)) << 31 | (h ^ (wort * K2)) >> 33) * K1;
      p += 8;
    }
    rest -= 32;
  }
  std::uint64_t h = spur[0] ^ mischen(spur[1]) ^ mischen(mischen(spur[2])) ^ (spur[3] * K2);
  while (rest >= 8) {
    std::uint64_t wort;
    std::memcpy(&wort, p, 8);
    h = mischen(h ^ (wort * K2)) * K1;
    p += 8;
    rest -= 8;
  }
  std::uint64_t ende = 0;
  std::memcpy(&ende, p, rest);
  h = mischen(h ^ (ende * K2) ^ (std::uint64_t{rest} << 56)) * K1;
  return mischen(h ^ bytes.size());
}

}  // namespace

Poller::Poller(std::shared_ptr<GeteilterZustand> zustand, std::shared_ptr<const Dienst> dienst,
               std::chrono::milliseconds pause)
    : zustand_(std::move(zustand)), dienst_(std::move(dienst)), pause_(pause) {}

void Poller::_poll() {
  while (!zustand_->_stop.ist_gesetzt()) {
    neu_gelesen_ = 0;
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
  if (token.empty()) return;

  DokumentPtr ergebnisse[std::size(POLL_TABELLE)];
  std::optional<std::string> fehler;
  for (std::size_t i = 0; i < std::size(POLL_TABELLE); ++i) {
    // Whatever a step throws (running out of memory, say) ends as this row's failure,
    // like any other, and not as the end of the poller thread.
    try {
      Ergebnis e = dienst_->get_roh(*POLL_TABELLE[i].pfad, token);
      if (e.ok()) {
        ergebnisse[i] = dokument_aus(i, e.bytes, fehler);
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
