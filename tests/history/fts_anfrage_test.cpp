/*
 * Checks how fts_anfrage turns typed text into a full-text query: each word becomes a quoted
 * string, so query syntax in it stays plain text, and a star after the last one makes it match as
 * a prefix.
 */
#include "history/fts_anfrage.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tandrel::test {
namespace {

TEST(FtsAnfrageTest, JedesWortWoertlichDasLetzteAlsAnfang) {
  struct Fall {
    const char* name;
    std::string eingabe;
    std::string erwartet;
  };
  // A repeated word is kept at its first place only. If the last word typed is such a repeat, no
  // star is set: "wort x wort" ends in "x" without one. The control character case passes its
  // length, 7, because the text contains a NUL.
  const Fall faelle[] = {
      {"leer", "", ""},
      {"nur Leerraum", " \t\r\n\v\f", ""},
      {"nur Satzzeichen", "\" ( ) * \"\" - ^ :", ""},
      {"ein Wort", "wort", R"q("wort"*)q"},
      {"zwei Wörter", "  zwei  Wörter ", R"q("zwei" "Wörter"*)q"},
      {"Anführungszeichen verdoppelt", "say \"hi\"", R"q("say" """hi"""*)q"},
      {"Syntax bleibt Text", "NEAR(a b) OR -x col:y ^z", R"q("NEAR(a" "b)" "OR" "-x" "col:y" "^z"*)q"},
      {"Steuerzeichen trennen", std::string("a\x01" "b\0c\x7f" "d", 7), R"q("a" "b" "c" "d"*)q"},
      {"Unicode-Leerraum trennt", "a\u00a0b\u3000c\u2003d", R"q("a" "b" "c" "d"*)q"},
      {"ungültiges UTF-8 ersetzt", "gr\xfc\xdf", "\"gr\xef\xbf\xbd\xef\xbf\xbd\"*"},
      {"abgeschnittene Folge", "ab\xc3", "\"ab\xef\xbf\xbd\"*"},
      {"Wiederholung einmal", "wort x wort y", R"q("wort" "x" "y"*)q"},
      {"wiederholtes letztes Wort ganz", "wort x wort", R"q("wort" "x")q"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(fts_anfrage(f.eingabe), f.erwartet) << f.name;
}

TEST(FtsAnfrageTest, GrenzenVonWoertenUndBytes) {
  std::string viele;
  // Of the 40 words the first 32 remain, w0 to w31, and the star moves to w31.
  for (int i = 0; i < 40; ++i) viele += "w" + std::to_string(i) + " ";
  std::string erwartet;
  for (int i = 0; i < 32; ++i) erwartet += (i ? " \"w" : "\"w") + std::to_string(i) + "\"";
  EXPECT_EQ(fts_anfrage(viele), erwartet + "*");

  EXPECT_EQ(fts_anfrage(std::string(5000, 'a')), "\"" + std::string(FTS_ANFRAGE_MAX_BYTES, 'a') + "\"*");
  // The bound falls inside "ä": the character goes whole, no replacement is left.
  EXPECT_EQ(fts_anfrage(std::string(FTS_ANFRAGE_MAX_BYTES - 1, 'a') + "äbc"),
            "\"" + std::string(FTS_ANFRAGE_MAX_BYTES - 1, 'a') + "\"*");
}

}  // namespace
}  // namespace tandrel::test
