#pragma once
// Callbacks of the form `namespace inscope ns script ?word …?`, which
// `namespace code` makes. Tcl runs them by joining the script and the words
// into one text and parsing it again: for a plug-in's answer of megabytes,
// which comes as one of the words, that copy and parse holds up the window.
// Only for this layer's own sources.

#include <tcl.h>

#include "tk/wort.hpp"

namespace tandrel::tk {

// The same call with the script and the words after it as one pure list, so
// that Tcl's own `namespace inscope` runs them as words (resolved in ns, as
// before) and no word becomes a text. Only where the script's text is the
// canonical form of a list, that is, where it means its words as one command
// and nothing else; nested inscope calls are rewritten the same way. Any
// other call comes back unchanged. namespace_befehl is Tcl's own namespace
// command: a redefined `namespace` is left to run as written.
Woerter inscope_als_liste(Tcl_Interp* interp, Tcl_Command namespace_befehl, const Woerter& woerter);

}  // namespace tandrel::tk
