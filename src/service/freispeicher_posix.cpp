#include "service/freispeicher.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tandrel {

void arenen_begrenzen() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 2);
  // A fixed threshold: glibc's own one rises to the size of the largest
  // block freed, up to 32 MB, after which every document's bytes, its text
  // in Tcl's form and curl's buffers land in the arenas and stay there. From
  // their own mapping each goes back to the system the moment it is freed.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(EIGENE_ABBILDUNG_AB));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(EIGENE_ABBILDUNG_AB));
#endif
}

void freien_speicher_zurueckgeben() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace tandrel
