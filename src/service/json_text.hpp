#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tandrel {

// Ordered so that written objects keep the member order in which they were built or read.
using Json = nlohmann::ordered_json;

// True when the bytes are strict UTF-8: no overlong forms, no encoded surrogates,
// nothing above U+10FFFF, no truncated sequences and no stray continuation bytes.
bool ist_gueltiges_utf8(std::string_view bytes);

// Number of code points; every byte that is not part of a valid sequence counts as one.
std::size_t zeichenzahl(std::string_view text);

// The first n code points of the text, counted like zeichenzahl; never splits a valid
// multi-byte character and adds no ellipsis.
std::string kuerze(std::string_view text, std::size_t n);

// The program's one JSON writer: separators ", " and ": ", pure ASCII output with
// lower-case \u escapes, surrogate pairs beyond U+FFFF, and floats that always show a
// fraction or an exponent. Non-finite floats become null because JSON cannot hold them.
std::string json_schreiben(const Json& wert);

struct JsonErgebnis {
  std::optional<Json> wert;
  std::string meldung;  // Empty on success, otherwise a short reason.
};

// Strict reader: requires strict UTF-8 without a byte-order mark and exactly one JSON
// value, optionally surrounded by whitespace.
JsonErgebnis json_lesen_mit_meldung(std::string_view bytes);
std::optional<Json> json_lesen(std::string_view bytes);

}  // namespace tandrel
