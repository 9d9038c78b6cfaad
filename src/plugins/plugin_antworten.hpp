#pragma once
// The last answers of the plug-ins' fetch_async calls, kept as Tcl values on
// the UI thread: an answer that comes again in the same bytes reaches its
// callback as the very value it was before, without being read and converted
// anew, as the poller skips unchanged documents.

#include <cstddef>
#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <vector>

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
// namespace the call came from), a few overall and at most so many bytes of
// answers overall, so that a plug-in asking many endpoints neither keeps the
// others' answers out nor keeps tens of megabytes of Tcl objects alive.
class GehalteneAntworten {
 public:
  static constexpr std::size_t JE_PLUGIN = 4;
  static constexpr std::size_t HOECHSTENS = 16;
  // Two answers of the largest size a plug-in may get.
  static constexpr std::size_t HOECHSTENS_BYTES = 16u << 20;

  // The kept answer of the plug-in's call, or nullptr.
  const GehalteneAntwort* finden(const std::string& plugin, const std::string& aufruf) const;
  // Keeps the answer as the newest of the call. Gives back the one it
  // replaces and the oldest beyond the bounds: the caller releases them, and
  // with them their Tcl objects.
  std::vector<GehalteneAntwort> behalten(const std::string& plugin, const std::string& aufruf,
                                         GehalteneAntwort antwort);
  // Takes the kept answer of the call out, once it is known to be outdated.
  std::optional<GehalteneAntwort> loslassen(const std::string& plugin, const std::string& aufruf);

 private:
  struct Eintrag {
    std::string plugin;
    std::string aufruf;
    GehalteneAntwort antwort;
  };
  std::list<Eintrag> eintraege_;  // the newest first
};

}  // namespace tandrel
