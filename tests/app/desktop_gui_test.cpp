// The files that put the console into the desktop's menu agree with the
// program: the window class with StartupWMClass, the icon files with the
// window icon's drawing.

#include <fstream>
#include <sstream>

#include "app/fenster_icon.hpp"
#include "app/programm.hpp"
#include "support/gui_fixture.hpp"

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

}  // namespace
}  // namespace tandrel::test
