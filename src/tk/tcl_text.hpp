#pragma once
// The one crossing point of texts between C++ (standard UTF-8) and Tcl (its own
// internal UTF-8, which keeps characters beyond U+FFFF as surrogate pairs).
// Handing a raw 4-byte UTF-8 sequence to Tcl 8.6 crashes it in Tk's text and
// label widgets, so every text goes through the utf-8 encoding here. Both
// directions yield valid text: broken UTF-8 and unpaired surrogates arrive as
// U+FFFD, so the screen, the token file and every request agree.

#include <string>
#include <string_view>

struct Tcl_Obj;

namespace tandrel::tk {

// A new Tcl object (reference count 0) holding the UTF-8 text; each maximal
// invalid part becomes one U+FFFD.
Tcl_Obj* nach_tcl(std::string_view utf8);

// The text of nach_tcl in Tcl 8.6's internal form, made without Tcl (so on
// any thread): NUL as C0 80, a character beyond U+FFFF as its two surrogates
// of three bytes each, broken parts as U+FFFD. Appended to aus.
void tcl_form_anhaengen(std::string& aus, std::string_view utf8);

// Whether tcl_form_anhaengen would copy the text unchanged: valid UTF-8
// without NUL and without characters beyond U+FFFF.
bool ist_schon_tcl_form(std::string_view utf8);

// A new Tcl object (reference count 0) of a text that tcl_form_anhaengen made:
// only the copy is left for the UI thread.
Tcl_Obj* nach_tcl_aus_tcl_form(std::string_view tcl_form);

// The standard UTF-8 form of a Tcl object's text; each unpaired surrogate
// becomes one U+FFFD.
std::string von_tcl(Tcl_Obj* obj);

// The standard UTF-8 form of a text in Tcl's internal form (e.g. an interp result).
std::string von_tcl_text(const char* tcl_utf, int laenge = -1);

}  // namespace tandrel::tk
