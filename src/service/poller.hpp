#pragma once
// The background poller: a pass of up to three requests, then a pause of
// three seconds on the stop signal, until the signal is set. It never
// touches a widget; its results meet the UI thread only in the snapshot.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "service/dienst.hpp"
#include "service/geteilter_zustand.hpp"

namespace tandrel {

inline constexpr const char* TEXT_SCHLUESSEL_FALSCH = "Schlüssel falsch/fehlt";
// The failure of a step that threw instead of reporting a failure.
inline constexpr const char* TEXT_INTERNER_FEHLER = "interner Fehler beim Abruf";

class Poller {
 public:
  static constexpr std::chrono::milliseconds PAUSE{3000};

  Poller(std::shared_ptr<GeteilterZustand> zustand, std::shared_ptr<const Dienst> dienst,
         std::chrono::milliseconds pause = PAUSE);

  // Runs on the poller thread after each pass, before its documents are
  // stored: gets the snapshot as it is about to be (the previous Aufbereitung
  // in it), and what it returns is stored with the documents, so the refresh
  // tick finds it ready. Set before the thread starts.
  using Aufbereiter = std::function<std::shared_ptr<Aufbereitung>(const PollSnapshot& neu)>;
  void aufbereiter_setzen(Aufbereiter aufbereiter) { aufbereiter_ = std::move(aufbereiter); }

  // The thread body: passes until _stop is set.
  void _poll();
  // One pass; never fails outward.
  void _fetch_alle();

 private:
  // The last answer of a row that was read into a document: an answer with the same
  // bytes gives the same document, so it is taken as it is instead of read again.
  // Belongs to the poller thread alone.
  struct LetzteAntwort {
    std::uint64_t hash = 0;
    std::size_t laenge = 0;
    DokumentPtr dokument;
  };
  static constexpr std::size_t ZEILEN = 3;

  DokumentPtr dokument_aus(std::size_t zeile, const std::string& bytes, std::optional<std::string>& fehler);
  std::shared_ptr<Aufbereitung> aufbereiten(const DokumentPtr (&ergebnisse)[ZEILEN]);

  std::shared_ptr<GeteilterZustand> zustand_;
  std::shared_ptr<const Dienst> dienst_;
  std::optional<LetzteAntwort> letzte_[ZEILEN];
  // The poller's own connection to its service, kept between its requests and passes.
  EigeneVerbindung verbindung_;
  std::chrono::milliseconds pause_;
  Aufbereiter aufbereiter_;
  // The bytes of this pass's answers that were read into new documents.
  std::size_t neu_gelesen_ = 0;
};

}  // namespace tandrel
