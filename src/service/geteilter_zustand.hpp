#pragma once
// The state that background threads (poller, workers) reach. It is held by a
// shared pointer that every thread keeps a copy of, so it stays valid until
// the last of them has let go, even when the window closed long before.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "service/geteilter_text.hpp"
#include "service/haltesignal.hpp"
#include "service/poll_snapshot.hpp"

namespace tandrel {

struct GeteilterZustand {
  GeteilterText token;    // written by the UI thread only, as a whole value
  std::mutex lock;        // guards the poll snapshot and nothing else
  PollSnapshot snapshot;  // written by the poller, copied by the refresh tick
  Haltesignal _stop;      // ends the poller, the refresh cycle and running transfers
  // Passes ended so far, those without a token included; counted after a
  // pass has stored its results, so a soak counts passes instead of timing them.
  std::atomic<std::uint64_t> durchlaeufe{0};

  // What the UI thread lets go of (replaced documents, the models made for
  // them) goes back to the poller, which frees it at the start of its next
  // pass: taking apart megabytes would hold the window up, and the poller
  // made them, so their memory returns to its own arena before it reads the
  // next documents. Should the poller not come round (it ended, or a
  // transfer holds it), the caller frees what would pile up past the bound.
  void zurueckgeben(std::shared_ptr<const void> rest) {
    // A reference that others hold as well is dropped here: one of them frees it.
    if (!rest || rest.use_count() > 1) return;
    std::vector<std::shared_ptr<const void>> zu_viele;
    {
      std::lock_guard<std::mutex> sperre(rueckgabe_lock_);
      if (rueckgabe_.size() >= RUECKGABE_GRENZE) zu_viele.swap(rueckgabe_);
      rueckgabe_.push_back(std::move(rest));
    }
  }
  static constexpr std::size_t RUECKGABE_GRENZE = 64;
  // The poller's part: frees what was given back, outside the lock.
  void zurueckgegebenes_freigeben() {
    std::vector<std::shared_ptr<const void>> reste;
    {
      std::lock_guard<std::mutex> sperre(rueckgabe_lock_);
      reste.swap(rueckgabe_);
    }
  }

 private:
  std::mutex rueckgabe_lock_;
  std::vector<std::shared_ptr<const void>> rueckgabe_;
};

}  // namespace tandrel
