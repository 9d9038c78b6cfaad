/*
 * Holds a fast JSON reader against a thorough one, for ordinary values and for a raw tree that
 * keeps number texts. Accepted inputs must give identical values from both, down to number kinds
 * and member order. For refused inputs the fast reader returns just an empty optional, so the
 * reason is checked on the thorough reader and on the general entry points, which have to report
 * the same message. A last test fixes how values are counted against the limit.
 */
#include "json/json_schnell.hpp"

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using namespace std::string_literals;

// Equal in every respect the program can see: the kind of each number (unsigned, signed,
// double), a double's bits (so -0.0 differs from 0.0), texts and member order.
bool genau_gleich(const Json& a, const Json& b) {
  // Compared first because nlohmann's == treats 1 and 1.0 as equal and would hide a number of the
  // wrong kind.
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      // The loop below advances j without testing for its end, so equal sizes are a precondition
      // for it.
      if (a.size() != b.size()) return false;
      auto j = b.items().begin();
      for (const auto& eintrag : a.items()) {
        // Members are paired by position, not looked up by key: {"a":1,"b":2} and {"b":2,"a":1}
        // already differ at the first pair.
        if (eintrag.key() != j.key() || !genau_gleich(eintrag.value(), j.value())) return false;
        ++j;
      }
      return true;
    }
    case Json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!genau_gleich(a[i], b[i])) return false;
      }
      return true;
    case Json::value_t::number_float:
      return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    default:
      // Texts, booleans, null and integers; with the kinds known to match, plain equality is exact
      // here.
      return a == b;
  }
}

// Wraps the number 1 in `tiefe` containers, objects at even levels and lists at odd ones: 2 gives
// {"a": [1]}, 0 gives the bare 1. The space after the colon is the writer's form, so the text also
// serves as the expected output.
std::string verschachtelt_bis(std::size_t tiefe) {
  std::string text;
  for (std::size_t i = 0; i < tiefe; ++i) text += i % 2 == 0 ? R"({"a": )" : "[";
  text += "1";
  // Closes from the inside out. The condition tests i before lowering it, so the body sees tiefe-1
  // down to 0 and the wrapped value after 0 is not used.
  for (std::size_t i = tiefe; i-- > 0;) text += i % 2 == 0 ? "}" : "]";
  return text;
}

// An object of 30 keys in which k0..k9 come again with new values, and a nested repeat.
std::string viele_doppelte() {
  std::string text = "{";
  // The keys for i = 30 to 39 are k0 to k9 again. With the member appended below, k5 occurs three
  // times, with 5, 35 and an object, and has to keep its sixth place.
  for (int i = 0; i < 40; ++i) text += "\"k" + std::to_string(i % 30) + "\": " + std::to_string(i) + ",";
  return text + R"("k5": {"x": 1, "x": [2]}})";
}

struct GutFall {
  std::string name;
  std::string bytes;
  // Left empty, it skips the comparison with a fixed text; the readers are still compared with
  // each other.
  std::string geschrieben;  // json_schreiben of the value read
};

TEST(JsonSchnellTest, LiestWieDerGruendlicheLeser) {
  // Long enough that the strings built from it run on well past their first 16 bytes.
  const std::string lang(40, 'a');
  // With 15 letters before it, the backslash is byte 15 counted from after the opening quote and
  // its n begins the next block; with 14 letters, the umlaut's two bytes are 15 and 16 counted
  // from the quote itself. A number without fraction or exponent is an integer, so -0 loses its
  // sign while -0.0 and -0e0 keep it, and 1E2 comes out as 100.0. One literal is split before "e"
  // because a hex escape would swallow that letter as a further digit.
  const std::vector<GutFall> faelle = {
      {"short escapes", R"("\"\\\/\b\f\n\r\t")", R"("\"\\/\b\f\n\r\t")"},
      {"u escapes of either case", R"("\u00fc\u00DF\u2192")", R"("\u00fc\u00df\u2192")"},
      {"surrogate pair", R"("\ud83d\ude42")", R"("\ud83d\ude42")"},
      {"escaped NUL", R"("a\u0000b")", R"("a\u0000b")"},
      {"raw UTF-8 of two to four bytes",
       "\"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x86\x92 \xF0\x9F\x99\x82\"",
       R"("Gr\u00fc\u00dfe \u2192 \ud83d\ude42")"},
      {"DEL is a plain character", "\"\x7f\"", R"("\u007f")"},
      {"escape at the end of a 16-byte block", "\"" + lang.substr(0, 15) + "\\n" + lang + "\"",
       "\"" + lang.substr(0, 15) + "\\n" + lang + "\""},
      {"umlaut across a 16-byte block", "\"" + lang.substr(0, 14) + "\xC3\xBC" + lang + "\"",
       "\"" + lang.substr(0, 14) + "\\u00fc" + lang + "\""},
      {"empty string and empty key", R"({"": ""})", R"({"": ""})"},
      {"zero and negative zero", "[0, -0, -0.0, 0.0, -0e0]", "[0, 0, -0.0, 0.0, -0.0]"},
      {"exponents", "[1E2, 1e+2, 1e-2, 2.5E-3, 1e05, 0.1e1]", "[100.0, 100.0, 0.01, 0.0025, 100000.0, 1.0]"},
      {"underflow becomes zero or the nearest tiny", "[1e-400, -1e-400, 5e-324, 2.2250738585072011e-308]",
       "[0.0, -0.0, 5e-324, 2.225073858507201e-308]"},
      {"largest double", "[1.7976931348623157e308]", "[1.7976931348623157e+308]"},
      {"64-bit edges", "[18446744073709551615, -9223372036854775808, 9223372036854775807]",
       "[18446744073709551615, -9223372036854775808, 9223372036854775807]"},
      {"beyond 64 bits becomes a double",
       "[18446744073709551616, -9223372036854775809, 99999999999999999999, 12345678901234567890123]",
       "[1.8446744073709552e+19, -9.223372036854776e+18, 1e+20, 1.2345678901234568e+22]"},
      {"long fraction rounds once", "[0.30000000000000000000000000000000000001, 3.141592653589793238462643]",
       "[0.3, 3.141592653589793]"},
      {"literals", "[true,false,null]", "[true, false, null]"},
      {"whitespace of every kind", " \t\r\n{ \"a\" :\t[ 1 ,\n2 ] }\r\n", R"({"a": [1, 2]})"},
      {"scalars alone", "\"x\"", R"("x")"},
      {"repeated key: first place, last value", R"({"a": 1, "b": 2, "a": {"c": 3}})", R"({"a": {"c": 3}, "b": 2})"},
      {"repeated empty key", R"({"": 1, "x": 2, "": 3})", R"({"": 3, "x": 2})"},
      {"many keys, some repeated", viele_doppelte(), ""},
      {"depth at the bound", verschachtelt_bis(JSON_MAX_TIEFE), verschachtelt_bis(JSON_MAX_TIEFE)},
      {"empty containers", R"([{}, [], [[]], {"a": {}}])", R"([{}, [], [[]], {"a": {}}])"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    const std::optional<Json> schnell = json_schnell_lesen(fall.bytes, JSON_MAX_WERTE);
    const JsonErgebnis gruendlich = json_gruendlich_lesen(fall.bytes);
    // The thorough reader is the reference, so it is checked first: a wrong table row then fails
    // with its message. Both checks must stop the test, since the values are dereferenced below.
    ASSERT_TRUE(gruendlich.wert.has_value()) << gruendlich.meldung;
    ASSERT_TRUE(schnell.has_value());
    EXPECT_TRUE(genau_gleich(*schnell, *gruendlich.wert)) << json_schreiben(*schnell);
    if (!fall.geschrieben.empty()) {
      EXPECT_EQ(json_schreiben(*schnell), fall.geschrieben);
    }
    // The general entry point has to give the same value as the reference, with an empty message
    // on success.
    const JsonErgebnis gelesen = json_lesen_mit_meldung(fall.bytes);
    ASSERT_TRUE(gelesen.wert.has_value());
    EXPECT_TRUE(genau_gleich(*gelesen.wert, *gruendlich.wert));
    EXPECT_EQ(gelesen.meldung, "");

    // The raw reader keeps the numbers' texts and otherwise builds the same.
    const std::optional<JsonRoh> roh = json_schnell_lesen_roh(fall.bytes, JSON_MAX_WERTE);
    const JsonRohErgebnis roh_gruendlich = json_gruendlich_lesen_roh(fall.bytes, JSON_MAX_WERTE);
    ASSERT_TRUE(roh.has_value());
    ASSERT_TRUE(roh_gruendlich.wert.has_value());
    // genau_gleich takes Json values, so the two raw trees are compared through their written
    // form, which contains the original number texts.
    EXPECT_EQ(json_schreiben(*roh), json_schreiben(*roh_gruendlich.wert));
  }
}

TEST(JsonSchnellTest, ZahlenartenWieNlohmann) {
  // Signed for a minus, unsigned without: callers that ask for the kind see it.
  const auto wert = json_schnell_lesen("[1, -1, -0, 1.0]", JSON_MAX_WERTE);
  ASSERT_TRUE(wert.has_value());
  EXPECT_TRUE((*wert)[0].is_number_unsigned());
  // nlohmann's is_number_integer is also true for unsigned numbers, so the second condition is
  // what proves the signed kind.
  EXPECT_TRUE((*wert)[1].is_number_integer() && !(*wert)[1].is_number_unsigned());
  // The value is 0, but the minus still makes it signed.
  EXPECT_TRUE((*wert)[2].is_number_integer() && !(*wert)[2].is_number_unsigned());
  EXPECT_TRUE((*wert)[3].is_number_float());
}

struct SchlechtFall {
  std::string name;
  std::string bytes;
  std::string meldung;
};

TEST(JsonSchnellTest, LehntAbUndDerGruendlicheLeserNenntDenGrund) {
  // Byte positions count from 1 and name the byte at which reading failed; at the end of the input
  // that is one past the last byte, so the four bytes of "abc without its closing quote give 5. A
  // lone low surrogate fails at its last hex digit, byte 7, whereas a high one fails at the byte
  // after it, byte 8, where its partner should begin. Rows with a NUL need the s suffix, because a
  // plain literal would end at that NUL.
  const std::vector<SchlechtFall> faelle = {
      {"empty", "", JSON_TEXT_LEER},
      {"whitespace only", " \r\n\t", JSON_TEXT_LEER},
      {"byte-order mark", "\xEF\xBB\xBF[]", JSON_TEXT_BOM},
      {"invalid UTF-8 in a string", "[\"\xC3\x28\"]", JSON_TEXT_UTF8},
      {"stray byte outside strings", "[1, \xFF]", JSON_TEXT_UTF8},
      {"cut-off sequence at the end", "\"\xF0\x9F\x99", JSON_TEXT_UTF8},
      {"overlong form", "\"\xC0\xAF\"", JSON_TEXT_UTF8},
      {"encoded surrogate", "\"\xED\xA0\x80\"", JSON_TEXT_UTF8},
      {"above U+10FFFF", "\"\xF4\x90\x80\x80\"", JSON_TEXT_UTF8},
      {"NUL inside a string", "[\"a\0b\"]"s, JSON_TEXT_NUL},
      {"NUL after the value", "{}\0"s, JSON_TEXT_NUL},
      {"one level too deep", verschachtelt_bis(JSON_MAX_TIEFE + 1), JSON_TEXT_ZU_TIEF},
      {"overflowing exponent", "[1e400]", JSON_TEXT_ZAHL},
      {"overflowing negative", "[-1.5e309]", JSON_TEXT_ZAHL},
      {"lone high surrogate", R"("\ud800")", "ungültiges JSON (Byte 8)"},
      {"high surrogate before a plain escape", R"("\ud800\u0041")", "ungültiges JSON (Byte 13)"},
      {"high surrogate before a letter", R"("\ud800x")", "ungültiges JSON (Byte 8)"},
      {"lone low surrogate", R"("\udc00")", "ungültiges JSON (Byte 7)"},
      {"short u escape", R"("\u12")", "ungültiges JSON (Byte 6)"},
      {"u escape with a non-hex digit", R"("\u12G4")", "ungültiges JSON (Byte 6)"},
      {"unknown escape", R"("\x")", "ungültiges JSON (Byte 3)"},
      {"raw control character", "\"a\x01\"", "ungültiges JSON (Byte 3)"},
      {"raw line break", "\"a\nb\"", "ungültiges JSON (Byte 3)"},
      {"unterminated string", "\"abc", "ungültiges JSON (Byte 5)"},
      {"leading zero", "[01]", "ungültiges JSON (Byte 3)"},
      {"fraction without digits", "[1.]", "ungültiges JSON (Byte 4)"},
      {"fraction without integer part", "[.5]", "ungültiges JSON (Byte 2)"},
      {"plus sign", "[+1]", "ungültiges JSON (Byte 2)"},
      {"exponent without digits", "[1e+]", "ungültiges JSON (Byte 5)"},
      {"minus alone", "-", "ungültiges JSON (Byte 2)"},
      {"cut-off literal", "[tru]", "ungültiges JSON (Byte 5)"},
      {"literal in capitals", "True", "ungültiges JSON (Byte 1)"},
      {"literal followed by letters", "nullx", "ungültiges JSON (Byte 5)"},
      {"missing comma", "[1 2]", "ungültiges JSON (Byte 4)"},
      {"trailing comma in a list", "[1,]", "ungültiges JSON (Byte 4)"},
      {"trailing comma in an object", R"({"a":1,})", "ungültiges JSON (Byte 8)"},
      {"missing colon", R"({"a" 1})", "ungültiges JSON (Byte 6)"},
      {"key that is not a string", "{1:2}", "ungültiges JSON (Byte 2)"},
      {"unclosed list", "[1", "ungültiges JSON (Byte 3)"},
      {"closer alone", "]", "ungültiges JSON (Byte 1)"},
      {"mismatched closer", "[1}", "ungültiges JSON (Byte 3)"},
      {"two values", "{} {}", "ungültiges JSON (Byte 4)"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    EXPECT_FALSE(json_schnell_lesen(fall.bytes, JSON_MAX_WERTE).has_value());
    // The raw reader refuses the same inputs, even though it keeps numbers as text: 1e400 is an
    // error there too.
    EXPECT_FALSE(json_schnell_lesen_roh(fall.bytes, JSON_MAX_WERTE).has_value());
    const JsonErgebnis gelesen = json_lesen_mit_meldung(fall.bytes);
    EXPECT_FALSE(gelesen.wert.has_value());
    EXPECT_EQ(gelesen.meldung, fall.meldung);
    // This reader and both general entry points must agree on the text, so a caller sees the same
    // reason whichever way the input was read.
    EXPECT_EQ(json_gruendlich_lesen(fall.bytes).meldung, fall.meldung);
    EXPECT_EQ(json_lesen_roh(fall.bytes).meldung, fall.meldung);
  }
}

TEST(JsonSchnellTest, ZaehltWerteUndSchluesselWieDieGrenzpruefung) {
  // Seven values: the outer object, two keys, the list, its two elements, the inner object.
  const std::string text = R"({"a": [1, "x"], "b": {}})";
  // The limit is inclusive: 7 admits seven values, 6 does not.
  EXPECT_TRUE(json_schnell_lesen(text, 7).has_value());
  EXPECT_FALSE(json_schnell_lesen(text, 6).has_value());
  EXPECT_TRUE(json_schnell_lesen_roh(text, 7).has_value());
  EXPECT_FALSE(json_schnell_lesen_roh(text, 6).has_value());
  // The fast reader just declines; the general entry point, given the same limit, has to turn that
  // into the message about too many values.
  EXPECT_EQ(json_lesen_roh(text, 6).meldung, JSON_TEXT_ZU_VIELE);
}

}  // namespace
}  // namespace tandrel
