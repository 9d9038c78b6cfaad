#pragma once
// The two halves of the strict reader, reached through json_text.hpp's functions and
// named here for the tests and fuzz targets that hold one against the other.

#include <cstddef>
#include <optional>
#include <string_view>

#include "json/json_text.hpp"

namespace tandrel {

// One pass over the bytes that builds the value directly. Returns a value only when the
// bytes are a document the thorough reader accepts, and then the same value (the same
// types of numbers too); nullopt for everything else, without saying why.
std::optional<Json> json_schnell_lesen(std::string_view bytes, std::size_t max_werte);
std::optional<JsonRoh> json_schnell_lesen_roh(std::string_view bytes, std::size_t max_werte);

// The thorough reader: the bounds check, then nlohmann's parser. Slower, but it names the
// reason of a refusal (and the byte of a syntax error); it runs when the pass above refuses.
JsonErgebnis json_gruendlich_lesen(std::string_view bytes);
JsonRohErgebnis json_gruendlich_lesen_roh(std::string_view bytes, std::size_t max_werte);

}  // namespace tandrel
