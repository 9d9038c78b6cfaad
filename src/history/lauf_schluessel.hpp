#pragma once
// The key under which the history and the verdict watcher know a run: its
// number whole and with its type, so that two runs whose numbers share their
// first characters, or the number 7 and the text "7", stay two runs. Only
// what a row or a notification shows is cut.

#include <cstddef>
#include <string>
#include <string_view>

#include "json/json_text.hpp"

namespace tandrel {

// A key holds at most this many bytes of the number itself.
inline constexpr std::size_t LAUF_SCHLUESSEL_BYTES = 200;

// "t:" and the text for a text, "z:" and its JSON form for a number, "j:" and
// the JSON text for any other value. A number longer than the bound, or one
// holding a control character or no valid UTF-8, becomes the type, "#", the
// SHA-256 digest of its whole form, ":" and its beginning made printable:
// "t#9f86…:lauf-2026-…". No key holds a control character.
std::string lauf_schluessel_bilden(const Json& nummer);

// The key of a row whose document is gone, from the number the first schema
// kept (already cut for display): "v:" and that number.
std::string lauf_schluessel_alt(std::string_view angezeigt);

// The number's text in a key, for display; a text in no key's form (a row
// written before keys had one) is its own number.
std::string_view lauf_schluessel_text(std::string_view schluessel);

}  // namespace tandrel
