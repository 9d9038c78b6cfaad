// The downloaded file's tests in memory and what they leave on disk.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "settings/update_datei.hpp"
#include "support/dateien.hpp"
#include "support/temp_home.hpp"

namespace tandrel {
namespace {

TEST(UpdateDateiTest, Sha256Bekannt) {
  EXPECT_EQ(sha256_hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(UpdateDateiTest, GroesseUndPruefsummeVorDemSchreiben) {
  test::TempHome ordner;
  const auto neu = ordner.pfad() / "TandrelClient_neu";
  const std::string genau(MIN_UPDATE_BYTES, 'x');
  const std::string knapp(MIN_UPDATE_BYTES - 1, 'x');
  struct Fall {
    const char* name;
    const std::string& bytes;
    std::string erwartet;
    std::optional<std::string> fehler;
  };
  const Fall faelle[] = {
      {"eine Million passt", genau, sha256_hex(genau), std::nullopt},
      {"ein Byte zu wenig", knapp, sha256_hex(knapp), "Download zu klein"},
      {"andere Prüfsumme", genau, sha256_hex(knapp), "Prüfsumme stimmt nicht — Update verworfen"},
      {"keine Prüfsumme", genau, "", "Prüfsumme stimmt nicht — Update verworfen"},
      {"groß geschrieben zählt nicht", genau, "E" + sha256_hex(genau).substr(1),
       "Prüfsumme stimmt nicht — Update verworfen"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // An earlier attempt's file must not survive a failure either.
    std::ofstream(neu) << "alt";
    EXPECT_EQ(update_pruefen_und_schreiben(f.bytes, f.erwartet, neu), f.fehler);
    if (f.fehler) {
      EXPECT_FALSE(std::filesystem::exists(neu));
    } else {
      EXPECT_EQ(test::datei_inhalt(neu), f.bytes);
      struct stat info {};
      ASSERT_EQ(::stat(neu.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0777, 0755u);
    }
  }
  // Only the final file is left: no temporary file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(ordner.pfad()), {}), 0);
}

TEST(UpdateDateiTest, UnschreibbarerOrtMeldetUndHinterlaesstNichts) {
  test::TempHome ordner;
  const std::string genau(MIN_UPDATE_BYTES, 'y');
  const auto neu = ordner.pfad() / "fehlt" / "TandrelClient_neu";
  const auto fehler = update_pruefen_und_schreiben(genau, sha256_hex(genau), neu);
  ASSERT_TRUE(fehler);
  EXPECT_EQ(*fehler, "Datei nicht schreibbar: TandrelClient_neu");
}

}  // namespace
}  // namespace tandrel
