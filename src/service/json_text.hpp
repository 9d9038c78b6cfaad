#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "text/utf8.hpp"

namespace tandrel {

// Ordered so that written objects keep the member order in which they were built or read.
using Json = nlohmann::ordered_json;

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
