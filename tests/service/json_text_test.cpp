/*
 * Checks the conversion between Json values and text, and the UTF-8 helpers that go with it.
 * json_schreiben is compared with exact output strings, json_lesen and json_lesen_mit_meldung are
 * fed good and bad bytes, and zeichenzahl, kuerze and ist_gueltiges_utf8 work on raw byte strings.
 * The larger tests loop over a table and put the row into SCOPED_TRACE, so that a failure says
 * which row it came from.
 */
#include "service/json_text.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using namespace std::string_literals;

struct SchreibFall {
  std::string name;
  Json wert;
  std::string erwartet;
};

// The keys go in as z, a, m and so on, so a writer that sorted them would fail the expected text.
Json verschachtelt() {
  Json innen = Json::object();
  innen["k"] = true;
  Json wert = Json::object();
  wert["z"] = 1;
  wert["a"] = Json::array({1, 2});
  wert["m"] = innen;
  wert["leer_o"] = Json::object();
  wert["leer_a"] = Json::array();
  wert["n"] = nullptr;
  return wert;
}

TEST(JsonSchreiben, FormTable) {
  Json schluessel_escaped = Json::object();
  schluessel_escaped["\xC3\xBC\""] = false;

  // A hex escape swallows all the hex digits after it, so the invalid-byte row splits its literal
  // to keep b a character of its own. The NUL row needs the s suffix, since a plain C string would
  // end there. For the surrogate pair, U+1F642 minus 0x10000 is 0xF642: its upper ten bits 0x3D
  // give d83d, its lower ten 0x242 give de42.
  const std::vector<SchreibFall> faelle = {
      {"nested, order kept", verschachtelt(),
       R"({"z": 1, "a": [1, 2], "m": {"k": true}, "leer_o": {}, "leer_a": [], "n": null})"},
      {"empty object", Json::object(), "{}"},
      {"empty array", Json::array(), "[]"},
      {"array of arrays", Json::array({Json::array(), Json::array({"x"})}), R"([[], ["x"]])"},
      {"object key escaped", schluessel_escaped, R"({"\u00fc\"": false})"},
      {"quote and backslash", "a\"b\\c", R"("a\"b\\c")"},
      {"short escapes", "\b\f\n\r\t", R"("\b\f\n\r\t")"},
      {"control 0x01", "\x01", R"("\u0001")"},
      {"control 0x1f", "\x1f", R"("\u001f")"},
      {"nul byte", "a\0b"s, R"("a\u0000b")"},
      {"printable ascii kept", " ~/'<>&", R"(" ~/'<>&")"},
      {"DEL", "\x7f", R"("\u007f")"},
      {"u umlaut", "\xC3\xBC", R"("\u00fc")"},
      {"arrow", "\xE2\x86\x92", R"("\u2192")"},
      {"U+FFFF", "\xEF\xBF\xBF", R"("\uffff")"},
      {"emoji as surrogate pair", "\xF0\x9F\x99\x82", R"("\ud83d\ude42")"},
      {"U+10000", "\xF0\x90\x80\x80", R"("\ud800\udc00")"},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", R"("\udbff\udfff")"},
      {"invalid byte",
       "a\xFF"
       "b",
       R"("a\ufffdb")"},
      {"truncated sequence, one per byte", "\xF0\x9F\x99", R"("\ufffd\ufffd\ufffd")"},
      {"encoded surrogate", "\xED\xA0\x80", R"("\ufffd\ufffd\ufffd")"},
      {"float with fraction", 2.5, "2.5"},
      {"whole float", 12.0, "12.0"},
      {"negative zero", -0.0, "-0.0"},
      {"shortest round trip", 0.1, "0.1"},
      {"large float", 1e100, "1e+100"},
      {"not a number", std::nan(""), "null"},
      {"negative integer", -3, "-3"},
      {"smallest integer", std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
      {"largest unsigned", std::numeric_limits<std::uint64_t>::max(), "18446744073709551615"},
      {"literals", Json::array({true, false, nullptr}), "[true, false, null]"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    const std::string text = json_schreiben(fall.wert);
    EXPECT_EQ(text, fall.erwartet);
    for (const char c : text) {
      // Where char is signed, a byte such as 0xC3 is negative and would pass as less than 0x80
      // without the cast.
      EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "output must be pure ASCII";
    }
  }
}

// 5e-324 is the smallest positive double and 1.7976931348623157e308 the largest finite one. 1e15
// is a whole number that must still be written as a float.
TEST(JsonSchreiben, FloatsReadBackToTheSameDouble) {
  for (const double zahl : {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -123456.789, 1e15}) {
    const std::string text = json_schreiben(zahl);
    SCOPED_TRACE(text);
    // find_first_of looks for either character. Without a point or an exponent the text would read
    // back as an integer.
    EXPECT_NE(text.find_first_of(".e"), std::string::npos);
    const auto gelesen = json_lesen(text);
    ASSERT_TRUE(gelesen.has_value());
    EXPECT_EQ(gelesen->get<double>(), zahl);
  }
}

struct LeseFehler {
  std::string name;
  std::string bytes;
};

TEST(JsonLesen, RejectsTable) {
  // The lone surrogate escape is plain ASCII, so a check of the bytes alone would let it through.
  // Rows such as 1 2 begin with a complete value and fail for what follows it.
  const std::vector<LeseFehler> faelle = {
      {"byte-order mark", "\xEF\xBB\xBF{}"},
      {"invalid UTF-8 in string", "\"\xC3\x28\""},
      {"overlong form in string", "\"\xC0\xAF\""},
      {"encoded surrogate in string", "\"\xED\xA0\x80\""},
      {"lone surrogate escape", R"("\ud800")"},
      {"empty", ""},
      {"whitespace only", " \n\t\r "},
      {"trailing garbage", "{} x"},
      {"two values", "1 2"},
      {"comment", "{} // x"},
      {"not JSON", "abc"},
      {"unterminated", R"({"a": )"},
      {"single quotes", "{'a': 1}"},
      {"trailing comma", "[1, 2,]"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    // Both readers must agree: a refusal has no value in either, and the one with a message must
    // give a reason.
    const JsonErgebnis ergebnis = json_lesen_mit_meldung(fall.bytes);
    EXPECT_FALSE(ergebnis.wert.has_value());
    EXPECT_FALSE(ergebnis.meldung.empty());
    EXPECT_FALSE(json_lesen(fall.bytes).has_value());
  }
}

TEST(JsonLesen, MessagesNameTheCause) {
  EXPECT_EQ(json_lesen_mit_meldung("\xEF\xBB\xBF{}").meldung, "UTF-8-BOM nicht erlaubt");
  EXPECT_EQ(json_lesen_mit_meldung("\"\xFF\"").meldung, "ungültiges UTF-8");
  EXPECT_EQ(json_lesen_mit_meldung("  ").meldung, "leere Antwort");
}

// The word stands in an unterminated string, as a bare token and after a complete value, so a
// message that quoted the last token read would be caught.
TEST(JsonLesen, ParseMessageDoesNotQuoteTheInput) {
  // The rejected input may be a secret; the message must not repeat it.
  for (const std::string bytes : {R"({"token": "geheim)", R"({"token": geheim})", R"("geheim" geheim)"}) {
    const JsonErgebnis ergebnis = json_lesen_mit_meldung(bytes);
    EXPECT_FALSE(ergebnis.wert.has_value());
    EXPECT_FALSE(ergebnis.meldung.empty());
    EXPECT_EQ(ergebnis.meldung.find("geheim"), std::string::npos);
  }
}

TEST(JsonLesen, AcceptsOneValueWithSurroundingWhitespaceAndKeepsOrder) {
  // The doubled backslashes leave JSON escapes in the text, which the reader must join into the
  // four UTF-8 bytes checked below.
  const auto wert = json_lesen(" \r\n{\"b\": 1, \"a\": [true, null], \"c\": \"\\ud83d\\ude42\"}\t\n");
  ASSERT_TRUE(wert.has_value());
  EXPECT_EQ(json_schreiben(*wert), R"({"b": 1, "a": [true, null], "c": "\ud83d\ude42"})");
  EXPECT_EQ((*wert)["c"].get<std::string>(), "\xF0\x9F\x99\x82");

  const auto zahl = json_lesen("42");
  ASSERT_TRUE(zahl.has_value());
  EXPECT_EQ(*zahl, Json(42));
  EXPECT_TRUE(json_lesen_mit_meldung("[]").meldung.empty());
}

struct KuerzFall {
  std::string text;
  std::size_t zeichen;
  std::size_t n;
  std::string gekuerzt;
};

// Grüße has five characters in seven bytes. A limit of 3 keeps Gr and both bytes of ü, four bytes
// in all; a limit at or above the length leaves the text unchanged.
TEST(Kuerze, CutsOnlyBetweenCharacters) {
  // The literal is split because \x9F followed directly by e would be read as one longer escape.
  const std::string gruesse =
      "Gr\xC3\xBC\xC3\x9F"
      "e";  // "Grüße"
  const std::string emoji =
      "a\xF0\x9F\x99\x82"
      "b";  // "a🙂b"
  const std::vector<KuerzFall> faelle = {
      {gruesse, 5, 2, "Gr"},
      {gruesse, 5, 3, "Gr\xC3\xBC"},
      {gruesse, 5, 5, gruesse},
      {emoji, 3, 1, "a"},
      {emoji, 3, 2, "a\xF0\x9F\x99\x82"},
      {"abc", 3, 0, ""},
      {"abc", 3, 10, "abc"},
      {"", 0, 3, ""},
      // Invalid bytes count one each; the valid character after them stays whole.
      {"\xFF\xC3\xBC", 2, 1, "\xFF"},
      {"\xFF\xC3\xBC", 2, 2, "\xFF\xC3\xBC"},
      {"a\xE2\x86", 3, 2, "a\xE2"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(testing::Message() << "case with n=" << fall.n << " and " << fall.text.size() << " bytes");
    EXPECT_EQ(zeichenzahl(fall.text), fall.zeichen);
    EXPECT_EQ(kuerze(fall.text, fall.n), fall.gekuerzt);
  }
}

struct Utf8Fall {
  std::string name;
  std::string bytes;
  bool gueltig;
};

TEST(IstGueltigesUtf8, Table) {
  // The rows sit on both sides of the limits: ED 9F BF is U+D7FF and EE 80 80 is U+E000, with the
  // surrogates between them refused, and F4 90 80 80 would be U+110000. Overlong forms spell a
  // value in more bytes than it needs, as C1 BF does for 0x7F.
  const std::vector<Utf8Fall> faelle = {
      {"empty", "", true},
      {"ascii", "abc", true},
      {"nul byte", "a\0b"s, true},
      {"two bytes", "\xC3\xBC", true},
      {"three bytes", "\xE2\x86\x92", true},
      {"four bytes", "\xF0\x9F\x99\x82", true},
      {"last before surrogates", "\xED\x9F\xBF", true},
      {"first after surrogates", "\xEE\x80\x80", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"overlong two bytes C0", "\xC0\x80", false},
      {"overlong two bytes C1", "\xC1\xBF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"overlong four bytes", "\xF0\x80\x80\xAF", false},
      {"high surrogate", "\xED\xA0\x80", false},
      {"low surrogate", "\xED\xBF\xBF", false},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false},
      {"F5 lead", "\xF5\x80\x80\x80", false},
      {"FF byte", "\xFF", false},
      {"truncated two bytes", "\xC3", false},
      {"truncated three bytes", "a\xE2\x82", false},
      {"truncated four bytes", "\xF0\x9F\x99", false},
      {"stray continuation", "\x80", false},
      {"stray continuation inside",
       "a\xBF"
       "b",
       false},
      {"bad continuation", "\xC3\x28", false},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    EXPECT_EQ(ist_gueltiges_utf8(fall.bytes), fall.gueltig);
  }
}

}  // namespace
}  // namespace tandrel
