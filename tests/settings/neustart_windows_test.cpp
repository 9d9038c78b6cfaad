// The restart script's files on Windows: its folder, where a user named
// Łukasz keeps the program, never enters the script, and a program name the
// batch language could read as its own is refused before anything changes.
// Windows only.

#ifdef _WIN32

#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "settings/neustart.hpp"
#include "text/pfad.hpp"

namespace tandrel {
namespace {

namespace fs = std::filesystem;

const fs::path LODZ = fs::path(L"C:\\Users\\\u0141ukasz\\\u0141\u00F3d\u017A & 100%");

TEST(WindowsNeustartDateienTest, OrdnerJenseitsDerCodeseiteGehtNichtInsSkript) {
  const NeustartDateien d = neustart_dateien(LODZ / L"TandrelClient.exe");
  EXPECT_EQ(d.neu, LODZ / L"TandrelClient_neu.exe");
  EXPECT_EQ(d.skript, LODZ / L"_update.bat");
}

TEST(WindowsNeustartDateienTest, ProgrammnameMitSonderzeichenVorJederAenderungAbgelehnt) {
  for (const wchar_t* name : {L"Tandrel&del.exe", L"100%.exe", L"Hallo!.exe", L"a^b.exe"}) {
    SCOPED_TRACE(pfad_als_utf8(name));
    try {
      neustart_dateien(LODZ / name);
      ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), BATCH_ZEICHEN);
    }
  }
  // A name the console's code page cannot hold would reach cmd as another name.
  EXPECT_THROW(neustart_dateien(LODZ / L"\u0141ukasz\u4E2D.exe"), std::runtime_error);
}

}  // namespace
}  // namespace tandrel

#endif  // _WIN32
