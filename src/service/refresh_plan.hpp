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

// What the console says about the age of what it shows.
struct StandHinweis {
  // "Keine aktuellen Daten: {err} — Stand {HH:MM:SS}" above every tab, in
  // full; without a good pass yet it ends after the failure. Empty while the
  // data are current.
  std::string banner;
  // "Stand {HH:MM:SS}" beside the tab title while the data shown are older
  // than the failure; empty otherwise.
  std::string stand;
  bool veraltet = false;              // the live views are marked as not current
  bool schluessel_abgelehnt = false;  // the service refused the key
};

// The banner's text for a failure and the time of the last good pass (empty: none).
std::string banner_text(const std::string& err, const std::string& uhrzeit);
// The whole hint for a snapshot's failure and last good pass.
StandHinweis stand_hinweis(const std::optional<std::string>& err, const std::optional<std::time_t>& stand);

struct RefreshPlan {
  std::optional<std::string> offline_text;  // "offline — {err}", shown in ALARM
  std::optional<StandHinweis> stand;        // set when the failure or the last good pass changed
  DokumentPtr schwarm;                      // redraw the swarm view with it
  DokumentPtr autobahn;                     // redraw the pipeline view with it
  DokumentPtr belegschaft;                  // redraw the pool view with it ...
  Json macher = Json::array();              // ... and this makers list
};

// Compares a signature with the one kept under key and records the new one.
bool _geaendert(Signaturen& sigs, const std::string& key, const std::string& signatur);

RefreshPlan refresh_planen(const PollSnapshot& snapshot, Signaturen& sigs);

}  // namespace tandrel
