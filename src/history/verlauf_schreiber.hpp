#pragma once
// The history's one writer: a thread of its own with its own connection, fed
// by a small queue. The UI thread only enqueues; a run's newer state replaces
// its older one still waiting, so a slow disk never grows the queue.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "history/verlauf_speicher.hpp"

namespace tandrel {

// At most this many runs wait; beyond, the oldest waiting one is dropped.
inline constexpr std::size_t VERLAUF_WARTESCHLANGE = 64;

// At the end the writer goes on for at most this long; what it has not
// written by then is lost.
inline constexpr std::chrono::milliseconds VERLAUF_SCHLUSSFRIST{2000};

// How the writer waits while another connection holds the write lock: SQLite
// waits up to sperre at each attempt, the writer pause before the next one.
// Tests shorten both.
struct VerlaufGeduld {
  std::chrono::milliseconds sperre{3000};
  std::chrono::milliseconds pause{1000};
};

class VerlaufSchreiber {
 public:
  // The writer's news for the user, on the writer's thread: an empty text
  // when writing works (again), else a one-line German notice ("Verlauf
  // beschädigt: beiseitegelegt als …, neu begonnen", "Verlauf wird nicht
  // aufgezeichnet: …"). And after every stored run, geschrieben.
  struct Rueckmeldung {
    std::function<void(const std::string& hinweis)> hinweis;
    std::function<void()> geschrieben;
  };

  // Opens the database on the writer thread, not here.
  VerlaufSchreiber(std::filesystem::path datei, Rueckmeldung rueckmeldung, VerlaufGeduld geduld = {});
  // Ends as beenden does, then waits for the thread.
  ~VerlaufSchreiber();
  VerlaufSchreiber(const VerlaufSchreiber&) = delete;
  VerlaufSchreiber& operator=(const VerlaufSchreiber&) = delete;

  // Never blocks on the database.
  void aufnehmen(VerlaufLauf lauf);
  // The same for a run that bauen makes on the writer's thread: the caller
  // names only its key, so writing a large document out as text never costs
  // the UI thread. A newer state of the same run replaces one still waiting.
  void aufnehmen(std::string dienst, std::string lauf, std::function<VerlaufLauf()> bauen);
  // Blocks until everything enqueued before is written (tests, benchmarks).
  void abwarten();
  // The end, as the program closes: what waits is written for at most frist
  // from the first call, then the writer stops and drops the rest. Returns
  // once all is written or the time is up, at once when nothing waits.
  void beenden(std::chrono::milliseconds frist = VERLAUF_SCHLUSSFRIST);

 private:
  using Uhr = std::chrono::steady_clock;
  enum class Ausgang { erledigt, besetzt };
  class Zugang;  // the thread's hold on the database
  struct Auftrag {
    std::string dienst;
    std::string lauf;
    std::function<VerlaufLauf()> bauen;
    // Made once: a run that waits for a busy file is not made again.
    std::optional<VerlaufLauf> gebaut;
  };

  void laufen();
  // Back to the queue after a busy file, unless a newer state of the run
  // waits or the queue is full; false when it was dropped.
  bool zurueckstellen(Auftrag& auftrag);

  std::filesystem::path datei_;
  Rueckmeldung rueckmeldung_;
  std::mutex sperre_;
  std::condition_variable neu_;
  std::condition_variable leer_;
  VerlaufGeduld geduld_;
  std::deque<Auftrag> warten_;
  bool schreibt_ = false;
  bool ende_ = false;
  Uhr::time_point schluss_{};  // with ende_: when the writer stops
  bool beendet_ = false;       // the thread has left its loop
  std::thread faden_;
};

}  // namespace tandrel
