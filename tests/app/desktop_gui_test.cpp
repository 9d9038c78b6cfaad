// The files that put the console into the desktop's menu agree with the
// program: the window class with StartupWMClass, the icon files (the PNGs
// and Windows' .ico) with the window icon's drawing.

#include <cstdint>
#include <fstream>
#include <sstream>

#include "app/fenster_icon.hpp"
#include "app/programm.hpp"
#include "support/gui_fixture.hpp"
#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

const std::filesystem::path DESKTOP_ORDNER = std::filesystem::path(TANDREL_QUELLORDNER) / "desktop";

std::string datei_text(const std::filesystem::path& datei) {
  std::ifstream in(datei, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string eintrag_wert(const std::string& schluessel) {
  std::istringstream eintrag(datei_text(DESKTOP_ORDNER / "de.tandrel.TandrelClient.desktop"));
  for (std::string zeile; std::getline(eintrag, zeile);) {
    if (zeile.rfind(schluessel + "=", 0) == 0) return zeile.substr(schluessel.size() + 1);
  }
  return "<fehlt>";
}

TEST(DesktopTest, FensterklasseIstDieDesDesktopEintrags) {
  // Only asked, never shown: a mapped window of this class would be taken
  // for the real program's by the process tests running beside this one.
  auto tk = tk::TkLayer::starten(PROGRAMM_NAME);
  EXPECT_EQ(tk->rufe({"winfo", "class", "."}), eintrag_wert("StartupWMClass"));
  EXPECT_EQ(eintrag_wert("StartupWMClass"), "Tandrel");
}

TEST_F(TkTest, IconDateienZeigenDasFenstericon) {
  for (int zoom : {1, 2, 4, 8}) {
    const int seite = ICON_GROESSE * zoom;
    SCOPED_TRACE(seite);
    const std::string gemalt = fenster_icon_malen(*tk, zoom);
    const std::string datei = rufe(
        {"image", "create", "photo", "-file", (DESKTOP_ORDNER / "icons" / (std::to_string(seite) + ".png")).string()});
    EXPECT_EQ(rufe({"image", "width", datei}), std::to_string(seite));
    EXPECT_EQ(rufe({"image", "height", datei}), std::to_string(seite));
    EXPECT_TRUE(rufe({datei, "data"}) == rufe({gemalt, "data"})) << "scripts/icon.sh schreibt die Icons neu";
  }
  EXPECT_EQ(datei_text(DESKTOP_ORDNER / "icons" / "icon.svg"), fenster_icon_svg());
}

// Little-endian numbers of the ICO header and its directory.
unsigned ico_zahl(const std::string& d, std::size_t stelle, int bytes) {
  unsigned wert = 0;
  for (int i = bytes - 1; i >= 0; --i) wert = wert * 256 + static_cast<unsigned char>(d.at(stelle + i));
  return wert;
}

// Windows' icon holds the drawing in the sizes Explorer, the taskbar and the
// title bar ask for at 100 to 200 percent, each entry a PNG of its own size.
TEST_F(TkTest, IcoDateiZeigtDasFenstericonInJederGroesse) {
  const std::string ico = datei_text(DESKTOP_ORDNER / "icons" / "tandrel.ico");
  const int seiten[] = {16, 24, 32, 48, 64, 256};
  ASSERT_GE(ico.size(), 6u) << "scripts/icon.sh schreibt desktop/icons/tandrel.ico";
  EXPECT_EQ(ico_zahl(ico, 0, 2), 0u);
  EXPECT_EQ(ico_zahl(ico, 2, 2), 1u) << "Typ 1 ist ein Icon";
  ASSERT_EQ(ico_zahl(ico, 4, 2), std::size(seiten));
  TempHome ordner;
  std::size_t erwartet = 6 + 16 * std::size(seiten);
  for (std::size_t i = 0; i < std::size(seiten); ++i) {
    const int seite = seiten[i];
    SCOPED_TRACE(seite);
    const std::size_t eintrag = 6 + 16 * i;
    // A side of 256 is written as 0.
    EXPECT_EQ(ico_zahl(ico, eintrag, 1), static_cast<unsigned>(seite % 256));
    EXPECT_EQ(ico_zahl(ico, eintrag + 1, 1), static_cast<unsigned>(seite % 256));
    EXPECT_EQ(ico_zahl(ico, eintrag + 4, 2), 1u) << "Ebenen";
    EXPECT_EQ(ico_zahl(ico, eintrag + 6, 2), 32u) << "Bits je Pixel";
    const std::size_t laenge = ico_zahl(ico, eintrag + 8, 4);
    const std::size_t stelle = ico_zahl(ico, eintrag + 12, 4);
    // The images follow the directory one after the other, without gaps.
    EXPECT_EQ(stelle, erwartet);
    ASSERT_LE(stelle + laenge, ico.size());
    erwartet = stelle + laenge;
    const std::string png = ico.substr(stelle, laenge);
    ASSERT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const auto datei = ordner.pfad() / (std::to_string(seite) + ".png");
    std::ofstream(datei, std::ios::binary) << png;
    const std::string gelesen = rufe({"image", "create", "photo", "-file", datei.string()});
    EXPECT_EQ(rufe({"image", "width", gelesen}), std::to_string(seite));
    EXPECT_EQ(rufe({"image", "height", gelesen}), std::to_string(seite));
    const std::string gemalt = fenster_icon_in_groesse(*tk, seite);
    EXPECT_TRUE(rufe({gelesen, "data"}) == rufe({gemalt, "data"})) << "scripts/icon.sh schreibt die Icons neu";
  }
  EXPECT_EQ(erwartet, ico.size());
}

}  // namespace
}  // namespace tandrel::test
