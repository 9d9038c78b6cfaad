#include "text/utf8.hpp"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(Utf8Ersetzen, JederUngueltigeTeilWirdEinErsatzzeichen) {
  const std::string ersatz = "\xEF\xBF\xBD";
  struct Fall {
    const char* name;
    std::string ein;
    std::string aus;
  };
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
TEST(Utf8Gueltig, NachJederLaengeVonAsciiWirdWeitergeprueft) {
  struct Teil {
    std::string bytes;
    bool gueltig;
  };
  const Teil teile[] = {{"", true},          {"ä", true},
                        {"🙂", true},      {"\xff", false},
                        {"\xc3", false},     {"\xed\xa0\x80", false},
                        {"\xc0\xaf", false}, {"\xf4\x90\x80\x80", false}};
  for (std::size_t n = 0; n <= 17; ++n) {
    for (const Teil& t : teile) {
      const std::string vorn(n, 'a');
      EXPECT_EQ(ist_gueltiges_utf8(vorn + t.bytes), t.gueltig) << n;
      EXPECT_EQ(ist_gueltiges_utf8(vorn + t.bytes + std::string(9, 'b')), t.gueltig) << n;
    }
  }
}

}  // namespace
}  // namespace tandrel
