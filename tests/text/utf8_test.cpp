/*
 * Pins down how UTF-8 text is validated, repaired and shortened, with tables of raw byte strings
 * run through the functions in loops. The repair test feeds its output back into the validity
 * check, so those two must agree on what is well formed. Counting and shortening are checked on
 * the same rows, because both must see the same character boundaries, even in broken text. The
 * tests share no state and can run in any order.
 */
#include "text/utf8.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

using namespace std::string_literals;

TEST(Utf8ErsetzenTest, JederUngueltigeTeilWirdEinErsatzzeichen) {
  const std::string ersatz = "\xEF\xBF\xBD";
  struct Fall {
    const char* name;
    std::string ein;
    std::string aus;
  };
  // One replacement stands for the longest start of a sequence that could still have become valid.
  // F0 9F 99 is such a start and gives one; in ED A0 80 the A0 may not follow ED, so each of the
  // three bytes gives its own. Literals are split after some escapes because a hex escape would
  // swallow a following letter such as b.
  const Fall faelle[] = {
      {"gültig bleibt gleich", "a\xC3\xA4\xF0\x9F\x99\x82z", "a\xC3\xA4\xF0\x9F\x99\x82z"},
      {"leer", "", ""},
      {"einzelnes FF",
       "a\xFF"
       "b",
       "a" + ersatz + "b"},
      {"verwaistes Folgebyte", "\x80", ersatz},
      {"Tcl-Surrogat ED A0 80", "x\xED\xA0\x80y", "x" + ersatz + ersatz + ersatz + "y"},
      {"abgeschnittene Sequenz am Ende", "a\xF0\x9F\x99", "a" + ersatz},
      {"abgeschnittene Sequenz vor ASCII",
       "\xE2\x82"
       "A",
       ersatz + "A"},
      {"überlange Form C0 AF", "\xC0\xAF", ersatz + ersatz},
      {"über U+10FFFF", "\xF4\x90\x80\x80", ersatz + ersatz + ersatz + ersatz},
      {"NUL bleibt", std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& fall : faelle) {
    const std::string aus = utf8_ersetzen(fall.ein);
    EXPECT_EQ(aus, fall.aus) << fall.name;
    EXPECT_TRUE(ist_gueltiges_utf8(aus)) << fall.name;
  }
}

// ASCII is passed in blocks of eight bytes: what follows a run of any length,
// or sits inside one, is still checked.
TEST(Utf8GueltigTest, NachJederLaengeVonAsciiWirdWeitergeprueft) {
  struct Teil {
    std::string bytes;
    bool gueltig;
  };
  const Teil teile[] = {{"", true},          {"ä", true},
                        {"🙂", true},      {"\xff", false},
                        {"\xc3", false},     {"\xed\xa0\x80", false},
                        {"\xc0\xaf", false}, {"\xf4\x90\x80\x80", false}};
  // Lengths 0 to 17 put the part at each offset within a block of eight, after none, one and two
  // full blocks.
  for (std::size_t n = 0; n <= 17; ++n) {
    for (const Teil& t : teile) {
      const std::string vorn(n, 'a');
      EXPECT_EQ(ist_gueltiges_utf8(vorn + t.bytes), t.gueltig) << n;
      // Nine more letters put over a full block of ASCII behind the part, so an error must survive
      // the return to fast skipping.
      EXPECT_EQ(ist_gueltiges_utf8(vorn + t.bytes + std::string(9, 'b')), t.gueltig) << n;
    }
  }
}

struct Utf8Fall {
  std::string name;
  std::string bytes;
  bool gueltig;
};

TEST(Utf8GueltigTest, Tabelle) {
  // The s suffix keeps the length of the literal with the NUL; a plain char pointer would end at
  // "a".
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

struct KuerzFall {
  std::string text;
  std::size_t zeichen;
  std::size_t n;
  std::string gekuerzt;
};

TEST(KuerzeTest, SchneidetNurZwischenZeichen) {
  const std::string gruesse =
      "Gr\xC3\xBC\xC3\x9F"
      "e";  // "Grüße"
  const std::string emoji =
      "a\xF0\x9F\x99\x82"
      "b";  // "a🙂b"
  // The limit n counts characters, not bytes: two characters of the emoji text are 1 + 4 = 5
  // bytes. A cut-off sequence counts per byte here, so E2 86 is two, although repairing a cut-off
  // sequence yields one replacement.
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

}  // namespace
}  // namespace tandrel
