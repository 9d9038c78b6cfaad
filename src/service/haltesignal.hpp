#pragma once
// The stop event shared by the UI thread, the poller and running transfers:
// set once, never cleared, with a timed wait that wakes as soon as it is set.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tandrel {

class Haltesignal {
 public:
  void setzen() {
    {
      std::lock_guard<std::mutex> sperre(mutex_);
      gesetzt_.store(true);
    }
    cv_.notify_all();
  }
  bool ist_gesetzt() const { return gesetzt_.load(); }
  // Returns true when the signal is set (at once or during the wait).
  bool warten(std::chrono::milliseconds hoechstens) {
    std::unique_lock<std::mutex> sperre(mutex_);
    return cv_.wait_for(sperre, hoechstens, [this] { return gesetzt_.load(); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::atomic<bool> gesetzt_{false};
};

}  // namespace tandrel
