#include "text/faden_name.hpp"

#include <pthread.h>

namespace tandrel {

void faden_benennen(const char* name) {
#ifdef __GLIBC__
  pthread_setname_np(pthread_self(), name);
#else
  (void)name;
#endif
}

}  // namespace tandrel
