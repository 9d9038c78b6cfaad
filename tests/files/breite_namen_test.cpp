// Files under folders whose names lie beyond the ANSI code page, as the
// profile of a user named Łukasz does: the narrow forms of Windows (getenv,
// fopen, a path made from a plain std::string) would name another file or
// none. Windows only; Linux file names are bytes and have no such edge.

#ifdef _WIN32

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "files/datei_zugriff.hpp"
#include "files/token_datei.hpp"
#include "files/vorlieben.hpp"
#include "text/pfad.hpp"
#include "text/umgebung.hpp"

namespace tandrel {
namespace {

namespace fs = std::filesystem;

// "Łukasz" and "Łódź" in UTF-8, as the program holds them.
const std::string LUKASZ = "\xC5\x81ukasz";
const std::string LODZ =
    "\xC5\x81\xC3\xB3"
    "d\xC5\xBA";

// A fresh folder of its own under the temporary folder, removed afterwards.
class BreiteNamenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device zufall;
    wurzel_ = fs::temp_directory_path() / ("tandrel-breit-" + std::to_string(zufall()));
    fs::create_directories(wurzel_);
  }
  void TearDown() override {
    std::error_code fehler;
    fs::remove_all(wurzel_, fehler);
  }
  // The folder `name` (UTF-8) inside the test's folder, created.
  fs::path ordner(const std::string& name) {
    const fs::path pfad = wurzel_ / pfad_aus_utf8(name);
    fs::create_directories(pfad);
    return pfad;
  }
  static bool gibt_es_breit(const fs::path& pfad) {
    return ::GetFileAttributesW(pfad.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  fs::path wurzel_;
};

TEST_F(BreiteNamenTest, TokenUndVorliebenImHomeVonLukasz) {
  const fs::path home = ordner(LUKASZ);
  ASSERT_EQ(home.filename().wstring(), L"\u0141ukasz");
  ASSERT_TRUE(token_speichern(token_pfad(home), "geheim"));
  EXPECT_TRUE(gibt_es_breit(home / L".tandrel_client.json"));
  EXPECT_EQ(token_laden(token_pfad(home)), "geheim");

  Vorlieben v;
  v.benachrichtigungen = false;
  ASSERT_TRUE(vorlieben_speichern(vorlieben_pfad(home), v));
  EXPECT_FALSE(vorlieben_laden(vorlieben_pfad(home)).benachrichtigungen);
}

// The extra root certificate's file as the command line or the environment
// names it, a UTF-8 text.
TEST_F(BreiteNamenTest, CaDateiUnterLodzAusUtf8Text) {
  const fs::path datei = ordner(LODZ) / L"ca.pem";
  std::FILE* aus = _wfopen(datei.c_str(), L"wb");
  ASSERT_NE(aus, nullptr);
  std::fputs("-----BEGIN CERTIFICATE-----\n", aus);
  std::fclose(aus);
  const std::string text = pfad_als_utf8(datei);
  EXPECT_NE(text.find(LODZ), std::string::npos) << text;
  EXPECT_EQ(datei_lesen_begrenzt(pfad_aus_utf8(text), 1024), "-----BEGIN CERTIFICATE-----\n");
}

TEST_F(BreiteNamenTest, AtomarGeschriebenUnterLodz) {
  const fs::path datei = ordner(LODZ) / pfad_aus_utf8(LUKASZ + ".md");
  ASSERT_TRUE(datei_atomar_schreiben(datei, "# Lauf\n", std::nullopt));
  EXPECT_TRUE(gibt_es_breit(datei));
  EXPECT_EQ(datei_lesen_begrenzt(datei, 1024), "# Lauf\n");
}

// USERPROFILE, LOCALAPPDATA and the option variables are read in the wide form.
TEST(BreiteUmgebungTest, WertJenseitsDerCodeseite) {
  ASSERT_EQ(_wputenv_s(L"TANDREL_TEST_BREIT", L"C:\\Users\\\u0141ukasz"), 0);
  EXPECT_EQ(umgebung_lesen("TANDREL_TEST_BREIT"), "C:\\Users\\" + LUKASZ);
  ASSERT_EQ(_wputenv_s(L"TANDREL_TEST_BREIT", L""), 0);
  EXPECT_FALSE(umgebung_lesen("TANDREL_TEST_BREIT").has_value());
}

}  // namespace
}  // namespace tandrel

#endif  // _WIN32
