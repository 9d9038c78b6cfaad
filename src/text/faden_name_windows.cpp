#include "text/faden_name.hpp"

namespace tandrel {

// The console's Windows build names no threads: nothing there reads the names.
void faden_benennen(const char*) {}

}  // namespace tandrel
