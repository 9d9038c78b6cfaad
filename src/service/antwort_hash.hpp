#pragma once
// Tells an answer that came again from a new one without reading it as JSON:
// the poller and the plug-ins' calls skip the parse of unchanged bytes.

#include <cstdint>
#include <string_view>

namespace tandrel {

// A fast hash over an answer's bytes, a few times faster than reading them. Its seed
// is drawn once per process, so a server cannot craft two different answers that
// pass for one another; by chance two differ in one case out of 2^64.
std::uint64_t antwort_hash(std::string_view bytes);

}  // namespace tandrel
