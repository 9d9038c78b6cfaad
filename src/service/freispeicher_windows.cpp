#include "service/freispeicher.hpp"

namespace tandrel {

// The Windows heap returns large blocks to the system by itself.
void arenen_begrenzen() {}

void freien_speicher_zurueckgeben() {}

}  // namespace tandrel
