#pragma once
// The last answers of the plug-ins' fetch_async calls, kept as Tcl values on
// the UI thread: an answer that comes again in the same bytes reaches its
// callback as the very value it was before, without being read and converted
// anew, as the poller skips unchanged documents.

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "tk/wort.hpp"

namespace tandrel {

// What tells two answers apart: the hash of their bytes and their length.
struct AntwortMarke {
  std::uint64_t hash = 0;
  std::size_t laenge = 0;
  bool operator==(const AntwortMarke&) const = default;
};

// An answer as its callback got it: the Tcl value and the JSON text.
struct GehalteneAntwort {
  AntwortMarke marke;
  tk::Wort wert;
  tk::Wort json;
};

// UI thread only, as it holds Tcl objects. A few answers per plug-in (by the
// namespace the call came from) and a few overall, so that a plug-in asking
// many endpoints keeps neither the others' answers out nor megabytes alive.
class GehalteneAntworten {
 public:
  static constexpr std::size_t JE_PLUGIN = 4;
  static constexpr std::size_t HOECHSTENS = 16;

  // The kept answer of the plug-in's call, or nullptr.
  const GehalteneAntwort* finden(const std::string& plugin, const std::string& aufruf) const;
  // Keeps the answer as the newest of the call; the one it replaces and the
  // oldest beyond the bounds are released, and with them their Tcl objects.
  void behalten(const std::string& plugin, const std::string& aufruf, GehalteneAntwort antwort);

 private:
  struct Eintrag {
    std::string plugin;
    std::string aufruf;
    GehalteneAntwort antwort;
  };
  std::list<Eintrag> eintraege_;  // the newest first
};

}  // namespace tandrel
