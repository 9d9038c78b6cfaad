// The history under a profile folder beyond the ANSI code page: SQLite takes
// UTF-8 names, and the side files (-wal, -shm) are named by appending to the
// path, never to a narrow text of it. Windows only.

#ifdef _WIN32

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "history/verlauf_speicher.hpp"
#include "text/pfad.hpp"

namespace tandrel {
namespace {

namespace fs = std::filesystem;

class VerlaufBreitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device zufall;
    wurzel_ = fs::temp_directory_path() / ("tandrel-verlauf-breit-" + std::to_string(zufall()));
    // "Łukasz\Łódź", as the profile and the folder below it.
    datei_ = wurzel_ /
             pfad_aus_utf8(
                 "\xC5\x81ukasz\\\xC5\x81\xC3\xB3"
                 "d\xC5\xBA") /
             L"verlauf.sqlite3";
  }
  void TearDown() override {
    std::error_code fehler;
    fs::remove_all(wurzel_, fehler);
  }
  static void schreiben(const fs::path& pfad, const std::string& inhalt) {
    std::ofstream aus(pfad, std::ios::binary);
    aus << inhalt;
  }
  fs::path wurzel_;
  fs::path datei_;
};

TEST_F(VerlaufBreitTest, LaeufeBleibenUnterDemBreitenNamen) {
  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei_);
  ASSERT_TRUE(oeffnung.speicher) << oeffnung.fehler;
  VerlaufLauf lauf;
  lauf.dienst = "https://schwarm.example";
  lauf.lauf = "1";
  lauf.signatur = "s";
  lauf.zeit = 100;
  lauf.mission = "Mission";
  lauf.dokument = R"({"lauf":1})";
  ASSERT_EQ(oeffnung.speicher->speichern(lauf), "");
  oeffnung.speicher.reset();
  EXPECT_NE(::GetFileAttributesW(datei_.c_str()), INVALID_FILE_ATTRIBUTES);

  VerlaufLesezugriff lesen = VerlaufSpeicher::oeffnen_lesend(datei_);
  ASSERT_TRUE(lesen.speicher) << lesen.fehler;
  EXPECT_EQ(lesen.speicher->neueste(10).size(), 1u);
}

// A damaged file goes aside with its old log: the log must not stay beside
// the new database, which would take its pages for its own.
TEST_F(VerlaufBreitTest, KaputteDateiGehtMitIhremLogBeiseite) {
  fs::create_directories(datei_.parent_path());
  schreiben(datei_, std::string(8192, '\x5a'));
  fs::path wal = datei_;
  wal += L"-wal";
  schreiben(wal, "alter Log");
  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei_);
  ASSERT_TRUE(oeffnung.speicher) << oeffnung.fehler;
  ASSERT_TRUE(oeffnung.beiseite);
  EXPECT_EQ(oeffnung.beiseite->parent_path(), datei_.parent_path());
  fs::path alter_log = *oeffnung.beiseite;
  alter_log += L"-wal";
  EXPECT_TRUE(fs::exists(alter_log));
}

}  // namespace
}  // namespace tandrel

#endif  // _WIN32
