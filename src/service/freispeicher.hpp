#pragma once
// How the C library's allocator keeps memory the program has freed. glibc
// gives each thread that allocates at once an arena of its own and keeps what
// is freed there for that arena's next use: with documents of megabytes read
// on the poller and freed on the UI thread, that held about as much again as
// the program used. Elsewhere both do nothing.

#include <cstddef>

namespace tandrel {

// At start, before the first thread: at most two arenas, one for the UI
// thread and one that the others share, and blocks from this size on in
// mappings of their own.
void arenen_begrenzen();
inline constexpr std::size_t EIGENE_ABBILDUNG_AB = 256u << 10;

// Hands the free memory at the arenas' ends and their free pages back to the
// system. Walks every arena, a few milliseconds for the heaps of large
// documents, so it is meant for the poller's thread after a pass that
// replaced some.
void freien_speicher_zurueckgeben();

// A pass that read this many bytes anew is one after which that pays off.
inline constexpr std::size_t GROSSE_DOKUMENTE_BYTES = 1 << 20;

}  // namespace tandrel
