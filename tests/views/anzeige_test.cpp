#include "views/anzeige.hpp"

#include <algorithm>

#include <gtest/gtest.h>

#include "text/utf8.hpp"

namespace tandrel {
namespace {

std::string mal(const std::string& s, int n) {
  std::string aus;
  for (int i = 0; i < n; ++i) aus += s;
  return aus;
}

std::size_t zeilen(const std::string& text) { return 1 + std::count(text.begin(), text.end(), '\n'); }

std::size_t laengste_zeile(const std::string& text) {
  std::size_t laengste = 0;
  std::size_t anfang = 0;
  while (true) {
    const std::size_t ende = text.find('\n', anfang);
    laengste = std::max(laengste, zeichenzahl(text.substr(anfang, ende - anfang)));
    if (ende == std::string::npos) return laengste;
    anfang = ende + 1;
  }
}

TEST(AnzeigeTest, EinzeiligErsetztSteuerzeichenUndBegrenztMarken) {
  const std::string akut = "\u0301";
  struct Fall {
    std::string text;
    std::size_t zeichen;
    std::string erwartet;
  };
  const Fall faelle[] = {
      {"plan", 10, "plan"},
      {"a\nb\r\tc\x01\x1b[0m\x7f", 20, "a b  c  [0m "},
      // C1 controls, line and paragraph separators, bidirectional overrides and isolates.
      {"x\u0085\u2028\u2029\u202e\u2066\u200fy", 20, "x      y"},
      // Right-to-left text itself stays; only the cut applies.
      {"שלום עולם", 4, "שלום"},
      {"e" + mal(akut, 9) + "f", 20, "e" + mal(akut, MARKEN_JE_ZEICHEN) + "f"},
      // Vietnamese: two marks on one letter stay.
      {"ê\u0301 \u1EC7", 20, "ê\u0301 \u1EC7"},
      // Marks count as characters of the cut; dropped ones do not.
      {"e" + mal(akut, 9) + "fg", 3 + MARKEN_JE_ZEICHEN, "e" + mal(akut, MARKEN_JE_ZEICHEN) + "fg"},
      {"🙂🙂🙂", 2, "🙂🙂"},
      {std::string(100000, 'x'), 32, std::string(32, 'x')},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(einzeilig(f.text, f.zeichen), f.erwartet) << f.text;
  }
}

TEST(AnzeigeTest, FuerLabelBehaeltZeilenBisZurGrenze) {
  EXPECT_EQ(fuer_label("a\nb\nc\nd", 100, 3), "a\nb\nc");
  EXPECT_EQ(fuer_label("a\nb\tc", 100, 3), "a\nb c");
  EXPECT_EQ(fuer_label(std::string(1000, '\n'), 100, 8), std::string(7, '\n'));
  EXPECT_EQ(fuer_label("abcdef", 4, 8), "abcd");
}

TEST(AnzeigeTest, FuerTextfeldBegrenztZeichenZeilenUndZeilenlaenge) {
  // Text of words without a line break: broken at a blank near the limit.
  std::string woerter;
  while (woerter.size() < 10 * TEXTFELD_ZEILE) woerter += "wort" + std::to_string(woerter.size() % 97) + " ";
  const std::string w = fuer_textfeld(woerter, 1000000, 1000);
  EXPECT_LE(laengste_zeile(w), TEXTFELD_ZEILE);
  EXPECT_GE(zeilen(w), 5u);
  std::string wieder = w;
  std::replace(wieder.begin(), wieder.end(), '\n', ' ');
  EXPECT_EQ(wieder, woerter);  // only blanks became line breaks

  // One word without any blank: broken exactly at the limit.
  const std::string x = fuer_textfeld(std::string(3 * TEXTFELD_ZEILE + 5, 'x'), 1000000, 1000);
  EXPECT_EQ(x, std::string(TEXTFELD_ZEILE, 'x') + "\n" + std::string(TEXTFELD_ZEILE, 'x') + "\n" +
                   std::string(TEXTFELD_ZEILE, 'x') + "\n" + "xxxxx");

  struct Fall {
    std::string text;
    std::size_t zeichen, zeilen;
    std::string erwartet;
  };
  const Fall faelle[] = {
      {"kurz\nund gut", 100, 10, "kurz\nund gut"},
      {"eins\nzwei\ndrei\nvier", 100, 2, "eins\nzwei"},
      {"äöü🙂abc", 4, 10, "äöü🙂"},
      {std::string(10 << 20, '\n'), 50000, 1000, std::string(999, '\n')},
      {"", 10, 10, ""},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(fuer_textfeld(f.text, f.zeichen, f.zeilen), f.erwartet) << f.text.substr(0, 40);
  }
}

TEST(AnzeigeTest, InDerMitteKuerzenBehaeltAnfangEndeUndGanzeZeichen) {
  // "Fits" here means at most that many code points, as a font of fixed width would measure.
  struct Fall {
    std::string kern;
    std::size_t hoechstens;
    std::string erwartet;
  };
  const Fall faelle[] = {
      {"lauf.md", 100, "[lauf.md]"},
      {"abcdefghij", 9, "[abc…hij]"},
      {"abcdefghij", 8, "[abc…ij]"},
      {"äöüßäöüß", 7, "[äö…üß]"},
      {"😀😀😀😀😀😀", 7, "[😀😀…😀😀]"},
      {"abcdefghij", 3, "[…]"},  // not even the mark fits: the shortest form
      {"", 1, "[]"},
  };
  for (const Fall& f : faelle) {
    int messungen = 0;
    const std::string aus = in_der_mitte_kuerzen("[", f.kern, "]", [&](std::string_view probe) {
      ++messungen;
      return zeichenzahl(probe) <= f.hoechstens;
    });
    EXPECT_EQ(aus, f.erwartet) << f.kern << " " << f.hoechstens;
    EXPECT_TRUE(ist_gueltiges_utf8(aus)) << aus;
    EXPECT_LE(messungen, 1 + 8) << "halving, not one measurement per character";
  }
}

}  // namespace
}  // namespace tandrel
