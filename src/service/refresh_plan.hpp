#pragma once
// The decisions of one refresh tick, apart from any widget: which status text
// to show and which views to redraw, given a copy of the poll snapshot and
// the render signatures of what is on screen.

#include <map>
#include <optional>
#include <string>

#include "service/poll_snapshot.hpp"

namespace tandrel {

using Signaturen = std::map<std::string, std::string>;

struct RefreshPlan {
  std::optional<std::string> offline_text;  // "offline — {err}", shown in ALARM
  DokumentPtr schwarm;                      // redraw the swarm view with it
  DokumentPtr autobahn;                     // redraw the pipeline view with it
  DokumentPtr belegschaft;                  // redraw the pool view with it ...
  Json macher = Json::array();              // ... and this makers list
};

// Compares a signature with the one kept under key and records the new one.
bool _geaendert(Signaturen& sigs, const std::string& key, const std::string& signatur);

RefreshPlan refresh_planen(const PollSnapshot& snapshot, Signaturen& sigs);

}  // namespace tandrel
