#include "ui/arbeits_pool.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <system_error>
#include <utility>

#include "text/faden_name.hpp"

namespace tandrel {

namespace {

// Without a worker nothing would run, and without a plug-in share no plug-in's call.
PoolGroessen mindestens_eins(PoolGroessen g) {
  g.threads = std::max<std::size_t>(g.threads, 1);
  g.plugin_gleichzeitig = std::clamp<std::size_t>(g.plugin_gleichzeitig, 1, g.threads);
  return g;
}

}  // namespace

ArbeitsPool::ArbeitsPool(PoolGroessen groessen) : groessen_(mindestens_eins(groessen)) {
  threads_.reserve(groessen_.threads);
}

std::size_t ArbeitsPool::gestartet() {
  std::lock_guard<std::mutex> sperre(mutex_);
  return threads_.size();
}

ArbeitsPool::~ArbeitsPool() {
  std::deque<std::function<void()>> verworfen_nutzer, verworfen_plugin;
  {
    std::lock_guard<std::mutex> sperre(mutex_);
    ende_ = true;
    verworfen_nutzer.swap(nutzer_);
    verworfen_plugin.swap(plugin_);
  }
  bereit_.notify_all();
  for (std::thread& t : threads_) t.join();
  // The dropped work goes with the two local queues, outside the lock: its
  // captures may reach back into their owners.
}

bool ArbeitsPool::einreihen(Auftraggeber von, std::function<void()> arbeit) {
  {
    std::lock_guard<std::mutex> sperre(mutex_);
    if (ende_) return false;
    if (von == Auftraggeber::plugin) {
      if (plugin_.size() + plugin_laufend_ >= groessen_.plugin_hoechstens) return false;
      plugin_.push_back(std::move(arbeit));
    } else {
      nutzer_.push_back(std::move(arbeit));
    }
    // More work waiting than free workers: one more, while the bound allows.
    // The threads_ vector only grows under the lock, and not once the pool ends.
    if (nutzer_.size() + plugin_.size() > frei_ && threads_.size() < groessen_.threads) {
      try {
        threads_.emplace_back([this] { arbeiter(); });
      } catch (const std::system_error&) {
        // Without any worker the work would never run: it is refused instead.
        if (threads_.empty()) {
          (von == Auftraggeber::plugin ? plugin_ : nutzer_).pop_back();
          return false;
        }
      }
    }
  }
  // A plug-in's call may be waiting for its share while the user's work is
  // taken, so every waiting worker checks again.
  bereit_.notify_all();
  return true;
}

bool ArbeitsPool::etwas_zu_tun() const {
  return !nutzer_.empty() || (!plugin_.empty() && plugin_laufend_ < groessen_.plugin_gleichzeitig);
}

void ArbeitsPool::arbeiter() {
  faden_benennen("tandrel-pool");
  for (;;) {
    std::function<void()> arbeit;
    bool vom_plugin = false;
    {
      std::unique_lock<std::mutex> sperre(mutex_);
      ++frei_;
      bereit_.wait(sperre, [this] { return ende_ || etwas_zu_tun(); });
      --frei_;
      if (ende_) return;
      // The user's work goes first: a plug-in keeping its share busy with
      // slow calls never holds up an order or a chat message.
      if (!nutzer_.empty()) {
        arbeit = std::move(nutzer_.front());
        nutzer_.pop_front();
      } else {
        arbeit = std::move(plugin_.front());
        plugin_.pop_front();
        ++plugin_laufend_;
        vom_plugin = true;
      }
    }
    try {
      arbeit();
    } catch (const std::exception& e) {
      // Nothing may escape a worker; the work reports its own failures.
      std::fprintf(stderr, "Hintergrundarbeit fehlgeschlagen: %s\n", e.what());
    } catch (...) {
      std::fprintf(stderr, "Hintergrundarbeit fehlgeschlagen\n");
    }
    arbeit = nullptr;
    if (vom_plugin) {
      {
        std::lock_guard<std::mutex> sperre(mutex_);
        --plugin_laufend_;
      }
      bereit_.notify_one();
    }
  }
}

}  // namespace tandrel
