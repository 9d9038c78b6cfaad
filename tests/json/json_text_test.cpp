/*
 * Pins down the JSON text layer: the exact form the writer produces, what the readers accept or
 * refuse, and the messages they give. Many tests run a value through both directions, reading a
 * text and writing it again, so the writer's spacing and escapes are part of what they rely on.
 * Depth and value count are probed at the limit and one beyond it, and json_grenzen_pruefen is
 * also tested alone. The raw reader gets the same treatment, with the difference that its numbers
 * keep their original text.
 */
#include "json/json_text.hpp"
#include "service/poll_snapshot.hpp"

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

// The keys are inserted as z, a, m, so output sorted by name would fail the comparison.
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

TEST(JsonSchreibenTest, FormTabelle) {
  Json schluessel_escaped = Json::object();
  // A key with both a non-ASCII letter and a quote, to show that keys go through the same escaping
  // as values.
  schluessel_escaped["\xC3\xBC\""] = false;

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
      // The cast is needed where char is signed: a byte such as 0xC3 would then be negative and
      // pass as less than 0x80.
      EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "output must be pure ASCII";
    }
  }
}

TEST(JsonSchreibenTest, KommazahlenKommenAlsDieselbeZahlZurueck) {
  // Covers a value with no finite binary form, the smallest and the largest positive double, and a
  // whole number, which is the one most easily written like an integer.
  for (const double zahl : {0.1, 1.0 / 3.0, 5e-324, 1.7976931348623157e308, -123456.789, 1e15}) {
    const std::string text = json_schreiben(zahl);
    SCOPED_TRACE(text);
    // A point or an exponent must be in the text, or 1e15 would come back as an integer. The
    // comparison below cannot notice that, since get<double> converts integers as well.
    EXPECT_NE(text.find_first_of(".e"), std::string::npos);
    const auto gelesen = json_lesen(text);
    ASSERT_TRUE(gelesen.has_value());
    // Exact equality is intended: the written digits have to identify the very same double.
    EXPECT_EQ(gelesen->get<double>(), zahl);
  }
}

struct LeseFehler {
  std::string name;
  std::string bytes;
};

TEST(JsonLesenTest, AblehnungenTabelle) {
  // These rows ask for a refusal with some message; the wording is checked in the tests that
  // follow.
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
    const JsonErgebnis ergebnis = json_lesen_mit_meldung(fall.bytes);
    EXPECT_FALSE(ergebnis.wert.has_value());
    EXPECT_FALSE(ergebnis.meldung.empty());
    // The variant without a message has to take the same decision.
    EXPECT_FALSE(json_lesen(fall.bytes).has_value());
  }
}

TEST(JsonLesenTest, MeldungenNennenDenGrund) {
  // The texts are spelled out here instead of using the constants, so a change of wording shows up
  // as a failure.
  EXPECT_EQ(json_lesen_mit_meldung("\xEF\xBB\xBF{}").meldung, "UTF-8-BOM nicht erlaubt");
  EXPECT_EQ(json_lesen_mit_meldung("\"\xFF\"").meldung, "ungültiges UTF-8");
  EXPECT_EQ(json_lesen_mit_meldung("  ").meldung, "leere Antwort");
}

TEST(JsonLesenTest, LesefehlerZitiertDieEingabeNicht) {
  // The rejected input may be a secret; the message must not repeat it.
  for (const std::string bytes : {R"({"token": "geheim)", R"({"token": geheim})", R"("geheim" geheim)"}) {
    // The word stands in an unterminated string, as a bare word and after a complete value. These
    // are spots where a parser's error would quote the last token, as nlohmann's own messages do.
    const JsonErgebnis ergebnis = json_lesen_mit_meldung(bytes);
    EXPECT_FALSE(ergebnis.wert.has_value());
    EXPECT_FALSE(ergebnis.meldung.empty());
    EXPECT_EQ(ergebnis.meldung.find("geheim"), std::string::npos);
  }
}

TEST(JsonLesenTest, NimmtEinenWertMitLeerraumUndBehaeltDieReihenfolge) {
  // The doubled backslashes put a JSON surrogate escape into the input. Reading turns it into the
  // four UTF-8 bytes checked below, and writing turns those back into the pair.
  const auto wert = json_lesen(" \r\n{\"b\": 1, \"a\": [true, null], \"c\": \"\\ud83d\\ude42\"}\t\n");
  ASSERT_TRUE(wert.has_value());
  EXPECT_EQ(json_schreiben(*wert), R"({"b": 1, "a": [true, null], "c": "\ud83d\ude42"})");
  EXPECT_EQ((*wert)["c"].get<std::string>(), "\xF0\x9F\x99\x82");

  const auto zahl = json_lesen("42");
  ASSERT_TRUE(zahl.has_value());
  EXPECT_EQ(*zahl, Json(42));
  // An empty list is a value like any other and must not be reported as an empty answer.
  EXPECT_TRUE(json_lesen_mit_meldung("[]").meldung.empty());
}

// Text of `tiefe` nested containers, alternating objects and arrays, in the writer's form.
std::string geschachtelt(std::size_t tiefe) {
  std::string text;
  for (std::size_t i = 0; i < tiefe; ++i) text += i % 2 == 0 ? R"({"a": )" : "[";
  text += "1";
  // Closers come innermost first: for tiefe 3 the loop sees i = 2, 1, 0 and appends }, ], },
  // mirroring the openers.
  for (std::size_t i = tiefe; i-- > 0;) text += i % 2 == 0 ? "}" : "]";
  return text;
}

// A list of `anzahl` values in all, the list itself included.
std::string liste_mit_werten(std::size_t anzahl) {
  // The opening already stands for two values, the list and its first 0, so 2 is the smallest
  // count this can produce.
  std::string text = "[0";
  // The finished text has 2 * anzahl - 1 bytes, so this one allocation suffices even at the value
  // limit.
  text.reserve(2 * anzahl);
  // Starts at 2 for the two values already there: anzahl 4 adds two more zeros and gives [0,0,0],
  // a list and three elements.
  for (std::size_t i = 2; i < anzahl; ++i) text += ",0";
  return text + "]";
}

struct MeldungsFall {
  std::string name;
  std::string bytes;
  std::string meldung;  // expected start of the message
};

TEST(JsonLesenTest, FeindlicheEingabeGibtEinenKurzenEigenenTextOhneZitat) {
  // Far beyond the largest double, about 1.8e308, so it has to be refused as a number although its
  // syntax is valid.
  const std::string riesenzahl(1'000'000, '9');
  // Depth is tried both one level past the limit and at 100000 levels, where a reader that
  // recursed before checking could exhaust the stack. The first row has broken text after the NUL,
  // and the NUL must still be the reason given.
  const std::vector<MeldungsFall> faelle = {
      {"NUL after a value", "{\"a\": 1}\0{\"b\": [kaputt"s, JSON_TEXT_NUL},
      {"NUL inside a string", "[\"a\0b\"]"s, JSON_TEXT_NUL},
      {"NUL only", "\0"s, JSON_TEXT_NUL},
      {"overflowing exponent", R"({"x": 1e400})", JSON_TEXT_ZAHL},
      {"overflowing negative", "[-1e400]", JSON_TEXT_ZAHL},
      {"million digits", "[" + riesenzahl + "]", JSON_TEXT_ZAHL},
      {"one level too deep", geschachtelt(JSON_MAX_TIEFE + 1), JSON_TEXT_ZU_TIEF},
      {"100000 nested lists", std::string(100000, '[') + std::string(100000, ']'), JSON_TEXT_ZU_TIEF},
      {"one value too many", liste_mit_werten(JSON_MAX_WERTE + 1), JSON_TEXT_ZU_VIELE},
      {"syntax error", R"({"token": 9999geheim})", JSON_TEXT_UNGUELTIG},
      {"invalid escape", R"(["\q9999"])", JSON_TEXT_UNGUELTIG},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    const JsonErgebnis ergebnis = json_lesen_mit_meldung(fall.bytes);
    EXPECT_FALSE(ergebnis.wert.has_value());
    // Just the beginning is compared, because a syntax message goes on with the byte position.
    EXPECT_EQ(ergebnis.meldung.substr(0, fall.meldung.size()), fall.meldung);
    EXPECT_LE(zeichenzahl(ergebnis.meldung), 40u);
    // Pieces of the inputs above, and the prefix of nlohmann's exception texts, which would show
    // that a library message got through.
    for (const char* zitat : {"9999", "400", "geheim", "kaputt", "json.exception"}) {
      EXPECT_EQ(ergebnis.meldung.find(zitat), std::string::npos) << zitat;
    }
  }
}

TEST(JsonLesenTest, TiefeAnDerGrenzeWirdGelesenGeschriebenKopiertUndSigniert) {
  const std::string text = geschachtelt(JSON_MAX_TIEFE);
  const JsonErgebnis ergebnis = json_lesen_mit_meldung(text);
  ASSERT_TRUE(ergebnis.wert.has_value()) << ergebnis.meldung;
  // Being readable is not enough at this depth: copying, comparing, writing and signing go through
  // the nested tree as well, and each has to cope with the deepest document the reader admits.
  const Json kopie = *ergebnis.wert;
  EXPECT_TRUE(kopie == *ergebnis.wert);
  // Works as a comparison because geschachtelt already uses the writer's spacing.
  EXPECT_EQ(json_schreiben(kopie), text);
  EXPECT_EQ(signatur_von(kopie), signatur_von(*ergebnis.wert));

  // A makers list at the limit is copied and signed on its own as well.
  const std::string macher = "[" + geschachtelt(JSON_MAX_TIEFE - 2) + "]";
  auto dokument = json_lesen(R"({"macher": )" + macher + "}");
  ASSERT_TRUE(dokument.has_value());
  // The parsed value is moved in, so from here on the document is reached through vorbereitet.
  const DokumentPtr vorbereitet = dokument_vorbereiten(std::move(*dokument));
  EXPECT_EQ(json_schreiben(vorbereitet->macher), macher);
  // The signature stored for the makers list must equal one computed afresh from the same list
  // inside the document.
  EXPECT_EQ(vorbereitet->macher_signatur, signatur_von(vorbereitet->wert["macher"]));

  EXPECT_EQ(json_lesen_mit_meldung(geschachtelt(JSON_MAX_TIEFE + 1)).meldung, JSON_TEXT_ZU_TIEF);
}

TEST(JsonLesenTest, WertanzahlAnDerGrenzeWirdGelesen) {
  const auto wert = json_lesen(liste_mit_werten(JSON_MAX_WERTE));
  ASSERT_TRUE(wert.has_value());
  // The list itself counts towards the limit but not towards its own size, hence one less.
  EXPECT_EQ(wert->size(), JSON_MAX_WERTE - 1);
}

struct GrenzFall {
  std::string name;
  std::string bytes;
  std::size_t tiefe;  // the least limits that admit the bytes
  std::size_t werte;
};

TEST(JsonGrenzenPruefenTest, ZaehltEbenenUndWerteAusserhalbVonTexten) {
  // Both numbers are exact minima. In the nested row the object, list, object and list make 4
  // levels, and with the keys a and b that is 6 values. In the escaped backslash row the string
  // ends at the quote after the two backslashes, so the brackets behind it do count: 3 levels and
  // 5 values.
  const std::vector<GrenzFall> faelle = {
      {"scalar", "42", 0, 1},
      {"flat list", "[1, 2, 3]", 1, 4},
      {"keys count as values", R"({"a": 1, "b": null})", 1, 5},
      {"literals and numbers", "[true,false,null,-1.5e3]", 1, 5},
      {"siblings do not add depth", "[[], [], {}]", 2, 4},
      {"nested", R"({"a": [{"b": []}]})", 4, 6},
      {"brackets inside a string", R"(["[[{{ , : 1 2"])", 1, 2},
      {"escaped quote keeps the string open", R"(["\"[[[", 1])", 1, 3},
      {"escaped backslash ends before the quote", R"(["\\", [[1]]])", 3, 5},
      {"umlauts and escapes", R"({"gr\u00fc\u00dfe": "Grüße"})", 1, 3},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    // A null pointer means that the bytes keep within both limits.
    EXPECT_EQ(json_grenzen_pruefen(fall.bytes, fall.tiefe, fall.werte), nullptr);
    // A scalar has depth 0, and 0 - 1 would wrap to the largest std::size_t and so impose no
    // limit. The value count needs no such guard, since the smallest in the table is 1.
    if (fall.tiefe > 0) {
      EXPECT_STREQ(json_grenzen_pruefen(fall.bytes, fall.tiefe - 1, fall.werte), JSON_TEXT_ZU_TIEF);
    }
    EXPECT_STREQ(json_grenzen_pruefen(fall.bytes, fall.tiefe, fall.werte - 1), JSON_TEXT_ZU_VIELE);
  }
}

TEST(JsonLesenTest, WiederholterSchluesselBehaeltDenErstenPlatzUndDenLetztenWert) {
  // The same rule as nlohmann's own reader, which serves as the reference.
  std::string gross = "{";
  // 40 members share 25 names, so k0 to k14 occur twice. The member appended below is the third
  // k3, after 3 and 28, and replaces a number with an object that itself repeats a key.
  for (int i = 0; i < 40; ++i) gross += "\"k" + std::to_string(i % 25) + "\": " + std::to_string(i) + ", ";
  gross += R"("k3": {"x": 1, "x": [2]}})";
  for (const std::string& text : {std::string(R"({"a": 1, "b": 2, "a": 3})"), std::string(R"({"a": 1, "a": 2})"),
                                  std::string(R"([{"b": 1, "c": 2, "b": {"d": 1, "d": 2}}])"), gross}) {
    SCOPED_TRACE(text);
    const auto wert = json_lesen(text);
    ASSERT_TRUE(wert.has_value());
    // Both sides go through the same writer, so a difference in member order shows as well as one
    // in values.
    EXPECT_EQ(json_schreiben(*wert), json_schreiben(Json::parse(text)));
  }
  // Also fixed as a literal, so the rule holds here without leaning on the reference parser.
  EXPECT_EQ(json_schreiben(*json_lesen(R"({"a": 1, "b": 2, "a": 3})")), R"({"a": 3, "b": 2})");
}

TEST(JsonLesenTest, ObjektMitVielenSchluesselnBehaeltSeineReihenfolge) {
  // nlohmann's own reader searches the ordered object once per key; 100000 keys took it
  // about a minute, a hostile answer of 32 MiB days.
  constexpr int ANZAHL = 100000;
  std::string text = "{";
  // Keys run downwards from 100000 to 1, so neither numeric nor alphabetical sorting would
  // reproduce their order.
  for (int i = ANZAHL; i > 0; --i) text += "\"" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
  // Repeats a key from near the end: the size must stay at ANZAHL, the value must become the new
  // one, and the place must remain the old one.
  text += R"("7": "wieder"})";
  const auto wert = json_lesen(text);
  ASSERT_TRUE(wert.has_value());
  ASSERT_EQ(wert->size(), static_cast<std::size_t>(ANZAHL));
  EXPECT_EQ(wert->begin().key(), std::to_string(ANZAHL));
  EXPECT_EQ((--wert->end()).key(), "1");
  EXPECT_EQ((*wert)["7"], "wieder");
  // With descending keys, key k stands at index ANZAHL - k, so "7" belongs at ANZAHL - 7.
  EXPECT_EQ(std::next(wert->begin(), ANZAHL - 7).key(), "7");
}

struct RohFall {
  std::string name;
  std::string bytes;
  std::string geschrieben;  // json_schreiben of what json_lesen_roh read
};

TEST(JsonLesenRohTest, ZahlenBehaltenIhrenTextAllesAndereDieFormDesSchreibers) {
  const std::vector<RohFall> faelle = {
      {"integer beyond 64 bits", "12345678901234567890123", "12345678901234567890123"},
      {"the example of the fault", R"({"id":12345678901234567890123,"f":1E2,"g":1.0e-400})",
       R"({"id": 12345678901234567890123, "f": 1E2, "g": 1.0e-400})"},
      {"signs and zeros", "[-0,-0.0,0,0.0,-12e+05,1e-7]", "[-0, -0.0, 0, 0.0, -12e+05, 1e-7]"},
      {"shortest forms stay", "[0.1, 1e308, 1e+20, 100.0, 2.50]", "[0.1, 1e308, 1e+20, 100.0, 2.50]"},
      {"64-bit edges and one beyond",
       "[-9223372036854775808, -9223372036854775809, 18446744073709551615, 18446744073709551616]",
       "[-9223372036854775808, -9223372036854775809, 18446744073709551615, 18446744073709551616]"},
      {"nested", R"({"a":{"b":[1.50,{"c":2E-3}],"d":[[-0]]}})", R"({"a": {"b": [1.50, {"c": 2E-3}], "d": [[-0]]}})"},
      {"digits inside strings and keys are texts", R"({"1E2":"Nr. 1.0e5","-0":"a\"1\\2","x":["3", 3]})",
       R"({"1E2": "Nr. 1.0e5", "-0": "a\"1\\2", "x": ["3", 3]})"},
      {"escapes, umlauts and emoji", R"(["\u00fc\/\n", "Grüße 🙂", 7])",
       R"(["\u00fc/\n", "Gr\u00fc\u00dfe \ud83d\ude42", 7])"},
      {"literals beside numbers", "[true,1,false,2,null,3]", "[true, 1, false, 2, null, 3]"},
      {"repeated key: first place, last value", R"({"a":1,"b":2E0,"a":3E0})", R"({"a": 3E0, "b": 2E0})"},
      {"whitespace around", " \r\n[ 1 ,\t2 ]\n", "[1, 2]"},
      {"empty containers", R"({"a":{},"b":[]})", R"({"a": {}, "b": []})"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    const JsonRohErgebnis gelesen = json_lesen_roh(fall.bytes);
    ASSERT_TRUE(gelesen.wert.has_value()) << gelesen.meldung;
    EXPECT_EQ(gelesen.meldung, "");
    EXPECT_EQ(json_schreiben(*gelesen.wert), fall.geschrieben);
  }
}

TEST(JsonLesenRohTest, DerBaumHaeltArtenTexteUndReihenfolge) {
  // The number 1E2 and the string "1E2" carry the same text, so art alone tells them apart.
  const auto wert = json_lesen_roh(R"({"z": [1E2, "1E2", null], "a": true})").wert;
  ASSERT_TRUE(wert.has_value());
  ASSERT_EQ(wert->art, JsonRoh::Art::objekt);
  // Size checks like this one must stop the test on failure, because the members are indexed right
  // after.
  ASSERT_EQ(wert->glieder.size(), 2u);
  EXPECT_EQ(wert->glieder[0].first, "z");
  EXPECT_EQ(wert->glieder[1].first, "a");
  EXPECT_EQ(wert->glieder[1].second.art, JsonRoh::Art::wahr);
  const auto& liste = wert->glieder[0].second;
  ASSERT_EQ(liste.art, JsonRoh::Art::liste);
  ASSERT_EQ(liste.elemente.size(), 3u);
  EXPECT_EQ(liste.elemente[0].art, JsonRoh::Art::zahl);
  EXPECT_EQ(liste.elemente[0].text, "1E2");
  EXPECT_EQ(liste.elemente[1].art, JsonRoh::Art::text);
  EXPECT_EQ(liste.elemente[1].text, "1E2");
  EXPECT_EQ(liste.elemente[2].art, JsonRoh::Art::null);
}

TEST(JsonLesenRohTest, LehntAbWasDerLeserAblehntMitSeinemText) {
  // One reader's decisions for both: every document the strict reader refuses is refused
  // here with the same text, and documents without unusual numbers are written alike.
  const std::vector<std::string> abgelehnt = {
      "\xEF\xBB\xBF{}", "\"\xC3\x28\"", "", " \n", "{} x", "1 2", "[1, 2,]", "{'a': 1}", "[01]", "[1.]",
      "[.5]", "[+1]", "[1e]", "[-]", "[NaN]", R"({"x": 1e400})", "[-1e400]", "{\"a\": 1}\0"s, "[\"a\0\"]"s,
      geschachtelt(JSON_MAX_TIEFE + 1), liste_mit_werten(JSON_MAX_WERTE + 1), R"({"token": 9999geheim})",
  };
  for (const std::string& bytes : abgelehnt) {
    // Cut to 40 bytes because some inputs are as long as the depth or value limit makes them.
    SCOPED_TRACE(bytes.substr(0, 40));
    const JsonErgebnis streng = json_lesen_mit_meldung(bytes);
    const JsonRohErgebnis roh = json_lesen_roh(bytes);
    EXPECT_FALSE(streng.wert.has_value());
    EXPECT_FALSE(roh.wert.has_value());
    // The expectation is the strict reader's own message, so this test does not depend on the
    // wording.
    EXPECT_EQ(roh.meldung, streng.meldung);
  }
  for (const std::string& bytes : {std::string(R"({"b": 1, "a": [true, null, -3, 2.5], "c": "\ud83d\ude42"})"),
                                   geschachtelt(JSON_MAX_TIEFE), std::string(R"({"a": 1, "b": 2, "a": 3})")}) {
    // This holds just for numbers already in the writer's form, such as 1, -3 and 2.5. An added
    // 1E2 would fail here, since the raw tree writes it unchanged and the strict one as 100.0.
    EXPECT_EQ(json_schreiben(*json_lesen_roh(bytes).wert), json_schreiben(*json_lesen(bytes)));
  }
}

TEST(JsonLesenRohTest, EinAufruferDarfDieWerteEngerBegrenzen) {
  // The list and its three elements make four values, and the limit is inclusive, so 4 passes and
  // 3 is refused.
  EXPECT_TRUE(json_lesen_roh("[1, 2, 3]", 4).wert.has_value());
  EXPECT_EQ(json_lesen_roh("[1, 2, 3]", 3).meldung, JSON_TEXT_ZU_VIELE);
}

}  // namespace
}  // namespace tandrel
