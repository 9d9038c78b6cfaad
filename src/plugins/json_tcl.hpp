#pragma once
// How JSON values reach plug-in scripts: as plain Tcl values read by member
// name, with `dict get` for objects and `lindex` for lists.

#include "service/json_text.hpp"
#include "tk/wort.hpp"

namespace tandrel {

// object → dict (members in order), list → list, text → the text, number →
// its JSON text as the sender wrote it, true/false → "true"/"false" (Tcl
// booleans), null → "". Recursive; the reader bounds the depth of every
// outside document. Runs on the UI thread: everything that can be prepared
// before (reading, checking, the numbers' texts) is already in the JsonRoh.
tk::Wort json_als_tcl(const JsonRoh& wert);

}  // namespace tandrel
