#pragma once
// The history's one writer: a thread of its own with its own connection, fed
// by a small queue. The UI thread only enqueues; a run's newer state replaces
// its older one still waiting, so a slow disk never grows the queue.

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "service/verlauf_speicher.hpp"

namespace tandrel {

// At most this many runs wait; beyond, the oldest waiting one is dropped.
inline constexpr std::size_t VERLAUF_WARTESCHLANGE = 64;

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
  VerlaufSchreiber(std::filesystem::path datei, Rueckmeldung rueckmeldung);
  // Writes what waits, then ends the thread.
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

 private:
  void laufen();

  std::filesystem::path datei_;
  Rueckmeldung rueckmeldung_;
  std::mutex sperre_;
  std::condition_variable neu_;
  std::condition_variable leer_;
  struct Auftrag {
    std::string dienst;
    std::string lauf;
    std::function<VerlaufLauf()> bauen;
  };
  std::deque<Auftrag> warten_;
  bool schreibt_ = false;
  bool ende_ = false;
  std::thread faden_;
};

}  // namespace tandrel
