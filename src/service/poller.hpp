#pragma once
// The background poller: a pass of up to three requests, then a pause of
// three seconds on the stop signal, until the signal is set. It never
// touches a widget; its results meet the UI thread only in the snapshot.

#include <chrono>
#include <memory>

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

  // The thread body: passes until _stop is set.
  void _poll();
  // One pass; never fails outward.
  void _fetch_alle();

 private:
  std::shared_ptr<GeteilterZustand> zustand_;
  std::shared_ptr<const Dienst> dienst_;
  std::chrono::milliseconds pause_;
};

}  // namespace tandrel
