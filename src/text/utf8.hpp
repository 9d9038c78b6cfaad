#pragma once
// Strict UTF-8: checking, decoding, counting and cutting by code point, and
// the repair of broken text. Shared by the JSON reader and writer and by the
// crossing of texts into and out of Tcl.

#include <cstddef>
#include <string>
#include <string_view>

namespace tandrel {

// Length of the valid UTF-8 sequence that starts at bytes[i], or 0 when none starts there.
std::size_t utf8_sequenzlaenge(std::string_view bytes, std::size_t i);

// Code point of a sequence that utf8_sequenzlaenge has already accepted.
char32_t utf8_dekodiere(std::string_view bytes, std::size_t i, std::size_t laenge);

// Appends the UTF-8 form of a code point (which must not be a surrogate).
void utf8_anhaengen(std::string& aus, char32_t zeichen);

// True when the bytes are strict UTF-8: no overlong forms, no encoded surrogates,
// nothing above U+10FFFF, no truncated sequences and no stray continuation bytes.
bool ist_gueltiges_utf8(std::string_view bytes);

// The text as strict UTF-8: each maximal invalid part (a stray byte, a cut-off
// sequence, an encoded surrogate, an overlong form) becomes one U+FFFD.
// Valid text comes back unchanged.
std::string utf8_ersetzen(std::string_view bytes);

// Number of code points; every byte that is not part of a valid sequence counts as one.
std::size_t zeichenzahl(std::string_view text);

// The first n code points of the text, counted like zeichenzahl; never splits a valid
// multi-byte character and adds no ellipsis.
std::string kuerze(std::string_view text, std::size_t n);

}  // namespace tandrel
