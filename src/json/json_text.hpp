#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "text/utf8.hpp"

namespace tandrel {

// Ordered so that written objects keep the member order in which they were built or read.
using Json = nlohmann::ordered_json;

// The program's one JSON writer: separators ", " and ": ", pure ASCII output with
// lower-case \u escapes, surrogate pairs beyond U+FFFF, and floats that always show a
// fraction or an exponent. Non-finite floats become null because JSON cannot hold them.
// Recursive: one call per level, bounded by JSON_MAX_TIEFE for what the reader admits.
std::string json_schreiben(const Json& wert);

// Bounds of the reader, checked over the bytes before any value is built. Real documents
// nest fewer than ten levels and hold far fewer values; the limits keep hostile ones from
// costing the stack of a recursive writer or gigabytes of memory. Object keys count as
// values. The size in bytes is bounded by each caller (an answer, a file).
inline constexpr std::size_t JSON_MAX_TIEFE = 256;
inline constexpr std::size_t JSON_MAX_WERTE = 2'000'000;

// The reader's own failure texts; none of them quotes the input.
inline constexpr const char* JSON_TEXT_BOM = "UTF-8-BOM nicht erlaubt";
inline constexpr const char* JSON_TEXT_UTF8 = "ungültiges UTF-8";
inline constexpr const char* JSON_TEXT_LEER = "leere Antwort";
inline constexpr const char* JSON_TEXT_NUL = "NUL-Byte nicht erlaubt";
inline constexpr const char* JSON_TEXT_ZU_TIEF = "JSON zu tief verschachtelt";
inline constexpr const char* JSON_TEXT_ZU_VIELE = "zu viele JSON-Werte";
inline constexpr const char* JSON_TEXT_ZAHL = "Zahl außerhalb des Wertebereichs";
inline constexpr const char* JSON_TEXT_UNGUELTIG = "ungültiges JSON";
inline constexpr const char* JSON_TEXT_SPEICHER = "zu wenig Speicher für JSON";
inline constexpr const char* JSON_TEXT_FEHLER = "JSON nicht lesbar";

struct JsonErgebnis {
  std::optional<Json> wert;
  std::string meldung;  // Empty on success, otherwise a short reason.
};

// Strict reader: requires strict UTF-8 without a byte-order mark and without NUL bytes,
// and exactly one JSON value, optionally surrounded by whitespace, within the bounds above.
// A repeated key keeps its first place and takes its last value. Never throws.
JsonErgebnis json_lesen_mit_meldung(std::string_view bytes);
std::optional<Json> json_lesen(std::string_view bytes);

// A JSON value whose numbers keep the text their sender wrote. What plug-ins send and
// receive passes through the console in this form: reading a number into a double and
// writing it again would turn 12345678901234567890123 into 1.2345678901234568e+22 and
// 1E2 into 100.0, and the other side would get a different value than was meant.
struct JsonRoh {
  enum class Art : unsigned char { objekt, liste, text, zahl, wahr, falsch, null };
  Art art = Art::null;
  // text: the text; zahl: the number exactly as written (valid JSON number syntax).
  std::string text;
  std::vector<JsonRoh> elemente;                         // liste
  std::vector<std::pair<std::string, JsonRoh>> glieder;  // objekt, in order

  // Defined out of line, where the type is complete: clang checks a pair's members
  // when the pair is first used, and an implicit member here would then need the
  // pair that is still being checked.
  JsonRoh();
  JsonRoh(const JsonRoh&);
  JsonRoh(JsonRoh&&) noexcept;
  JsonRoh& operator=(const JsonRoh&);
  JsonRoh& operator=(JsonRoh&&) noexcept;
  ~JsonRoh();
};

struct JsonRohErgebnis {
  std::optional<JsonRoh> wert;
  std::string meldung;  // Empty on success, otherwise a short reason.
};

// The strict reader above with its checks and failure texts, accepting and refusing the
// same documents (repeated keys too), but keeping numbers as written. max_werte may be
// lower than JSON_MAX_WERTE for callers that must bound the cost of what they build.
JsonRohErgebnis json_lesen_roh(std::string_view bytes, std::size_t max_werte = JSON_MAX_WERTE);

// The writer's form of json_schreiben, with every number copied as written.
std::string json_schreiben(const JsonRoh& wert);
// The same appended to aus, whose room the caller may have made already.
void json_anhaengen(std::string& aus, const JsonRoh& wert);

// The bounds check that json_lesen_mit_meldung runs first: one pass over the bytes that
// follows strings and their escapes. Returns nullptr when the bytes stay within the
// limits, else the failure text. Assumes nothing about the rest of the syntax.
const char* json_grenzen_pruefen(std::string_view bytes, std::size_t max_tiefe, std::size_t max_werte);

}  // namespace tandrel
