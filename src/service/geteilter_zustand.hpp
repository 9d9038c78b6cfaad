#pragma once
// The state that background threads (poller, workers) reach. It is held by a
// shared pointer that every thread keeps a copy of, so it stays valid until
// the last of them has let go, even when the window closed long before.

#include <atomic>
#include <cstdint>
#include <mutex>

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
};

}  // namespace tandrel
