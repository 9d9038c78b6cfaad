#pragma once
// A name for the calling thread, so that top, perf and /proc tell the
// console's threads apart by their role. At most 15 bytes; Linux refuses longer
// names, and elsewhere the call does nothing.

namespace tandrel {

void faden_benennen(const char* name);

}  // namespace tandrel
