#include "service/freispeicher.hpp"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace tandrel {

void arenen_begrenzen() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 2);
#endif
}

void freien_speicher_zurueckgeben() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace tandrel
