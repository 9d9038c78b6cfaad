#pragma once
// Decides when a run deserves the user's attention: the first time its
// synthesis shows a verdict or the swarm reports it failed. Needs no display;
// the application decides how to tell the user.

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "json/json_text.hpp"

namespace tandrel {

// What the notification says about a decided run.
struct LaufAnlass {
  std::string lauf;   // the run's number as shown, cut ("?" without one)
  std::string titel;  // "GO — Entwirf einen Wochenplan für eine …"
  std::string text;   // "Lauf 12 · URTEIL: GO"
  bool fehlgeschlagen = false;
};

// Words of the mission that the title carries, and their bound in characters.
inline constexpr std::size_t TITEL_WOERTER = 8;
inline constexpr std::size_t TITEL_MISSION_ZEICHEN = 60;
// Runs remembered as told; a run more than this many runs back is long over.
inline constexpr std::size_t GEMELDETE_LAEUFE = 64;

// True for the swarm states that end a run without a result ("failed",
// "error", "fehler", "fehlgeschlagen", "abgebrochen"; any letter case).
bool status_fehlgeschlagen(const Json* status);

class LaufWaechter {
 public:
  // Takes each newly drawn status document together with its verdict (as the
  // swarm view found it). Returns the occasion once per run: the first time
  // the run shows a verdict or a failed state. The first document seen only
  // records its run, so a run that was already decided when the console
  // started is never announced.
  std::optional<LaufAnlass> sehen(const Json& dokument, const std::optional<std::string>& urteil);

 private:
  bool gemeldet(const std::string& schluessel) const;
  void merken(const std::string& schluessel);

  bool erstes_ = true;
  std::deque<std::string> gemeldet_;  // the keys of the runs told (lauf_schluessel)
};

}  // namespace tandrel
