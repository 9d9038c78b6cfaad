#pragma once
// The simulated model pool: models with provider, category, latency and a live
// flag, drifting slowly. Not thread-safe on its own; the swarm guards it.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tandrel::demo {

using Zufall = std::mt19937;

// A value rounded to tenths, as latencies and durations are shown.
double auf_zehntel(double wert);

struct Modell {
  std::string id;    // "provider/family/name"
  std::string name;  // the part after the last "/", what makers name as their city
  std::string provider;
  std::string kategorie;  // "reasoning", "general" or "code"
  double latenz_s = 1.0;
  bool live = true;
};

class Pool {
 public:
  // Up to the size of the built-in catalogue the models carry real-looking names;
  // a larger pool numbers every name, so that no name is part of another model's id.
  Pool(std::size_t anzahl, Zufall& zufall);

  const std::vector<Modell>& modelle() const { return modelle_; }
  // Grows with every change, for callers that cache what they built from the pool.
  std::uint64_t stand() const { return stand_; }

  // A few latencies move by up to 15 %.
  void latenzen_driften(Zufall& zufall);
  // One model goes offline or comes back, keeping most of the pool live; models in
  // belegt stay as they are. The log line, or empty when nothing changed.
  std::string live_wechseln(Zufall& zufall, const std::vector<std::size_t>& belegt);
  // A live model of the category (any category when none is live) that is not in
  // ausser; ausser is only a wish when the pool has nothing else.
  std::size_t waehlen(Zufall& zufall, const std::string& kategorie, const std::vector<std::size_t>& ausser) const;

  // The pool document: counters by category and provider, the live count, the models.
  std::string dokument_text() const;

 private:
  std::vector<Modell> modelle_;
  std::uint64_t stand_ = 0;
};

}  // namespace tandrel::demo
