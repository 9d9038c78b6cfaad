// The wide command line, split into UTF-8 words as main's argv would be, but
// without the code page that would turn "Łukasz" into "Lukasz". Windows only.

#ifdef _WIN32

#include "app/befehlszeile.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(BefehlszeileTest, WoerterAlsUtf8WieArgv) {
  struct Fall {
    const char* name;
    const wchar_t* zeile;
    std::vector<std::string> woerter;
  };
  const Fall faelle[] = {
      {"nur das Programm", L"\"C:\\Program Files\\Tandrel\\TandrelClient.exe\"", {}},
      {"CA-Datei unter Łódź",
       L"TandrelClient.exe --ca-datei \"C:\\Users\\\u0141ukasz\\\u0141\u00F3d\u017A\\ca.pem\"",
       {"--ca-datei",
        "C:\\Users\\\xC5\x81ukasz\\\xC5\x81\xC3\xB3"
        "d\xC5\xBA\\ca.pem"}},
      {"ohne Anführungszeichen",
       L"x.exe --api https://h/a --ca-datei C:\\\u0141\\c.pem",
       {"--api", "https://h/a", "--ca-datei", "C:\\\xC5\x81\\c.pem"}},
      {"Anführungszeichen im Wort", L"x.exe \"a \\\"b\\\" c\" \\\\server\\", {"a \"b\" c", "\\\\server\\"}},
      {"außerhalb der Grundebene", L"x.exe \U0001F642", {"\xF0\x9F\x99\x82"}},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    const auto woerter = befehlszeile_zerlegen(fall.zeile);
    ASSERT_TRUE(woerter.has_value());
    EXPECT_EQ(*woerter, fall.woerter);
  }
}

}  // namespace
}  // namespace tandrel

#endif  // _WIN32
