#pragma once
// When a run's states go to the history's writer. A live run of a large
// document changes at every pass; writing each state would rewrite megabytes
// every few seconds for a list that shows the same row. So a state is
// written at once when it says something new about the run (its first
// state, another status or verdict), else at most once per VERLAUF_TAKT:
// the newest state waits until the interval is over. What waits is written
// when another run takes the run's place, when the service names no run,
// and when the console closes, so the last state seen is always kept.
// Only the UI thread uses it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "history/verlauf_schreiber.hpp"

namespace tandrel {

// The shortest time between two writes of one run that nothing decided.
inline constexpr std::chrono::milliseconds VERLAUF_TAKT{30'000};

class VerlaufTakt {
 public:
  // Runs fn once after dauer, on the caller's thread: the window's timer in
  // the console, a clock of their own in tests and benchmarks.
  using Wecker = std::function<void(std::chrono::milliseconds dauer, std::function<void()> fn)>;

  VerlaufTakt(VerlaufSchreiber& schreiber, Wecker wecker, std::chrono::milliseconds abstand = VERLAUF_TAKT);
  VerlaufTakt(const VerlaufTakt&) = delete;
  VerlaufTakt& operator=(const VerlaufTakt&) = delete;

  // A new state of run (dienst, lauf). entscheidung is what decides the run
  // as this state tells it (its status and verdict): a change of it is
  // written at once. bauen makes the row on the writer's thread.
  void melden(std::string dienst, std::string lauf, std::string entscheidung, std::function<VerlaufLauf()> bauen);
  // The service names no run now: the state that waits is written.
  void loslassen();
  // The console closes: the same, before the writer's last writes.
  void abschliessen() { loslassen(); }

  // Where a waiting state that a newer one replaced goes instead of being
  // destroyed here: it may hold the last reference to a document of
  // megabytes, which another thread frees more cheaply. Unset, it is
  // destroyed on the spot.
  std::function<void(std::function<VerlaufLauf()> ersetzt)> abgeben;

 private:
  struct Wartend {
    std::string dienst;
    std::string lauf;
    std::function<VerlaufLauf()> bauen;
  };

  void schreiben(std::string dienst, std::string lauf, std::function<VerlaufLauf()> bauen);
  void wartendes_abgeben();
  void takt_beginnen();
  void takt_zu_ende(std::uint64_t nummer);

  VerlaufSchreiber& schreiber_;
  Wecker wecker_;
  std::chrono::milliseconds abstand_;
  // The run written last and what decided it then.
  std::string dienst_;
  std::string lauf_;
  std::string entscheidung_;
  bool hat_lauf_ = false;
  // An interval runs since the last write; only the newest one counts.
  bool im_takt_ = false;
  std::uint64_t takt_nummer_ = 0;
  std::optional<Wartend> wartend_;
  // A timer that runs after this object is gone finds it expired.
  std::shared_ptr<int> leben_ = std::make_shared<int>(0);
};

}  // namespace tandrel
