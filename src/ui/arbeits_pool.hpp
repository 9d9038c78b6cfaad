#pragma once
// The console's background workers: a small bounded set of threads fed by one
// queue. Every network operation that the user or a plug-in starts runs here,
// so the number of threads and of their descriptors stays bounded whatever a
// plug-in asks for. A worker is started when work finds none free, so the
// start of the program, which queues none, starts none.
//
// Plug-in calls share the workers under two bounds: at most
// plugin_gleichzeitig of them run at once, which leaves the other workers to
// the user's own orders, chat and settings, and at most plugin_hoechstens
// wait or run; beyond that einreihen refuses them. The user's operations are
// never refused: each starts from a hand action, and their controls stay
// disabled while one runs.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tandrel {

enum class Auftraggeber { nutzer, plugin };

struct PoolGroessen {
  std::size_t threads = 8;
  std::size_t plugin_gleichzeitig = 4;
  std::size_t plugin_hoechstens = 256;
};

class ArbeitsPool {
 public:
  explicit ArbeitsPool(PoolGroessen groessen = {});
  // Drops the work still queued and waits for the running work to end; the
  // caller ends its transfers first (Dienst::beenden), so that is quick.
  ~ArbeitsPool();
  ArbeitsPool(const ArbeitsPool&) = delete;
  ArbeitsPool& operator=(const ArbeitsPool&) = delete;

  // Any thread. Queues arbeit; false when it was refused (a plug-in's call
  // beyond the bound, or the pool is ending), and then arbeit is dropped here.
  bool einreihen(Auftraggeber von, std::function<void()> arbeit);

  const PoolGroessen& groessen() const { return groessen_; }
  // How many workers have been started so far (at most groessen().threads).
  std::size_t gestartet();

 private:
  void arbeiter();
  // Under mutex_: whether a waiting worker may take something now.
  bool etwas_zu_tun() const;

  const PoolGroessen groessen_;
  std::mutex mutex_;
  std::condition_variable bereit_;
  std::deque<std::function<void()>> nutzer_;
  std::deque<std::function<void()>> plugin_;
  std::size_t plugin_laufend_ = 0;
  // Workers waiting for work.
  std::size_t frei_ = 0;
  bool ende_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tandrel
