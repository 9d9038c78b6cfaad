#include "text/utf16.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "text/pfad.hpp"

namespace tandrel {
namespace {

const std::u16string ERSATZ = u"\uFFFD";

// Windows's names arrive in UTF-16 and go out in it; broken input in either
// direction becomes U+FFFD, never an exception or a cut-off text.
TEST(Utf16Test, BeideRichtungenMitErsatzFuerKaputtes) {
  struct Fall {
    const char* name;
    std::string utf8;
    std::u16string utf16;
  };
  const Fall faelle[] = {
      {"leer", "", u""},
      {"ASCII", "C:\\Users\\a b", u"C:\\Users\\a b"},
      {"Łódź und Łukasz",
       "\xC5\x81\xC3\xB3"
       "d\xC5\xBA \xC5\x81ukasz",
       u"\u0141\u00F3d\u017A \u0141ukasz"},
      {"außerhalb der Grundebene", "\xF0\x9F\x99\x82", u"\U0001F642"},
      {"NUL bleibt", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    EXPECT_EQ(utf16_aus_utf8(fall.utf8), fall.utf16);
    EXPECT_EQ(utf8_aus_utf16(fall.utf16), fall.utf8);
  }
}

TEST(Utf16Test, KaputtesUtf8WirdErsatzzeichenWieBeimReparieren) {
  EXPECT_EQ(utf16_aus_utf8("a\xFF"
                           "b"),
            u"a" + ERSATZ + u"b");
  EXPECT_EQ(utf16_aus_utf8("\xC5"), ERSATZ);                                    // cut off
  EXPECT_EQ(utf16_aus_utf8("x\xED\xA0\x80"), u"x" + ERSATZ + ERSATZ + ERSATZ);  // encoded surrogate
  EXPECT_EQ(utf16_aus_utf8("\xC0\xAF"), ERSATZ + ERSATZ);                       // overlong
}

TEST(Utf16Test, EinzelneSurrogateWerdenErsatzzeichen) {
  const std::string ersatz = "\xEF\xBF\xBD";
  EXPECT_EQ(utf8_aus_utf16(std::u16string(1, char16_t(0xD83D))), ersatz);
  EXPECT_EQ(utf8_aus_utf16(std::u16string{u'a', char16_t(0xDE42), u'b'}), "a" + ersatz + "b");
  // A high surrogate followed by anything but a low one stays a single U+FFFD.
  EXPECT_EQ(utf8_aus_utf16(std::u16string{char16_t(0xD83D), u'x'}), ersatz + "x");
  EXPECT_EQ(utf8_aus_utf16(std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE42)}),
            ersatz + "\xF0\x9F\x99\x82");
}

// A name beyond the code page survives the trip into a path and back, on
// Linux as bytes and on Windows through UTF-16.
TEST(PfadTextTest, UtfAchtHinUndZurueck) {
  for (const std::string name : {"\xC5\x81\xC3\xB3"
                                 "d\xC5\xBA",
                                 "Jürgen & Co", "100%"}) {
    SCOPED_TRACE(name);
    const std::filesystem::path pfad = pfad_aus_utf8(name) / "x.txt";
    EXPECT_EQ(pfad_als_utf8(pfad.parent_path()), name);
    EXPECT_EQ(pfad_als_utf8(pfad.filename()), "x.txt");
#ifdef _WIN32
    EXPECT_EQ(pfad.parent_path().wstring().size(), utf16_aus_utf8(name).size());
#endif
  }
}

}  // namespace
}  // namespace tandrel
