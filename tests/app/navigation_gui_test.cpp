#include "support/gui_fixture.hpp"
#include "support/plugin_ordner.hpp"

namespace tandrel::test {
namespace {

// Plug-ins modul00, modul01, … with the tab names "MODUL 0", "MODUL 1", …
void plugins(const std::filesystem::path& ressourcen, int anzahl) {
  for (int i = 0; i < anzahl; ++i) {
    std::string nummer = std::to_string(i);
    plugin_anlegen(ressourcen, "modul" + std::string(nummer.size() < 2 ? "0" : "") + nummer,
                   leeres_plugin("MODUL " + nummer));
  }
}

class NavigationTest : public ClientTest {
 protected:
  const NavEintrag& eintrag(const std::string& name) {
    for (const auto& [n, e] : app->fenster()._nav) {
      if (n == name) return e;
    }
    throw std::runtime_error("kein Eintrag " + name);
  }
  void klick(const std::string& w) { ereignis(w, {"<Button-1>"}); }
  std::string oben() { return tk->rufe_liste({app->fenster()._modul_canvas, "yview"}).at(0); }
  void rad(const std::string& w, int delta) { ereignis(w, {"<MouseWheel>", "-delta", delta}); }
};

TEST_F(NavigationTest, KlickAufZeileOderLabelWechseltDenTab) {
  starten();
  klick(eintrag("AUTOBAHN").lbl);
  EXPECT_EQ(app->_aktiver_tab, "AUTOBAHN");
  EXPECT_EQ(cget(app->fenster()._titel, "-text"), "AUTOBAHN");
  EXPECT_EQ(tk->rufe_liste({"pack", "slaves", app->fenster()._content_body}),
            std::vector<std::string>{app->fenster()._tab_frames.at("AUTOBAHN")});

  klick(eintrag("CHAT").row);
  EXPECT_EQ(app->_aktiver_tab, "CHAT");
  EXPECT_EQ(cget(app->fenster()._metrik, "-text"), "v374");
}

TEST_F(NavigationTest, KlickAufDenBalkenTutNichts) {
  starten();
  klick(eintrag("AUTOBAHN").bar);
  EXPECT_EQ(app->_aktiver_tab, "SCHWARM");
  EXPECT_EQ(cget(app->fenster()._titel, "-text"), "SCHWARM");
}

TEST_F(NavigationTest, AktiverUndSchwebenderEintragHabenIhrAussehen) {
  starten();
  const NavEintrag& aktiv = eintrag("SCHWARM");
  const NavEintrag& andere = eintrag("BELEGSCHAFT");
  EXPECT_EQ(cget(aktiv.bar, "-background"), SIGNAL);
  EXPECT_EQ(cget(aktiv.row, "-background"), PANEL2);
  EXPECT_EQ(cget(aktiv.lbl, "-font"), app->schrift.c10_fett);
  EXPECT_EQ(cget(aktiv.lbl, "-foreground"), BONE);
  EXPECT_EQ(cget(andere.bar, "-background"), SIDEBAR_BG);
  EXPECT_EQ(cget(andere.lbl, "-font"), app->schrift.c10);
  EXPECT_EQ(cget(andere.lbl, "-text"), "  BELEGSCHAFT");

  ereignis(andere.lbl, {"<Enter>"});
  for (const std::string& w : {andere.row, andere.bar, andere.lbl}) EXPECT_EQ(cget(w, "-background"), PANEL2);
  EXPECT_EQ(cget(andere.lbl, "-foreground"), BONE);
  EXPECT_EQ(cget(andere.lbl, "-font"), app->schrift.c10);
  ereignis(andere.lbl, {"<Leave>"});
  for (const std::string& w : {andere.row, andere.bar, andere.lbl}) EXPECT_EQ(cget(w, "-background"), SIDEBAR_BG);
  EXPECT_EQ(cget(andere.lbl, "-foreground"), DIM);

  // Hovering or clicking the active entry changes nothing.
  ereignis(aktiv.lbl, {"<Leave>"});
  klick(aktiv.lbl);
  EXPECT_EQ(cget(aktiv.bar, "-background"), SIGNAL);
  EXPECT_EQ(cget(aktiv.row, "-background"), PANEL2);
  EXPECT_EQ(cget(app->fenster()._titel, "-text"), "SCHWARM");
}

TEST_F(NavigationTest, OhneModuleBleibtDieUeberschriftUndDasRadTutNichts) {
  starten();
  EXPECT_EQ(app->_tab_namen, (std::vector<std::string>{"SCHWARM", "AUTOBAHN", "BELEGSCHAFT", "CHAT", "VERLAUF"}));
  EXPECT_TRUE(tk->rufe_liste({"winfo", "children", app->fenster()._modul_innen}).empty());
  rad(app->fenster()._modul_canvas, -120);
  EXPECT_EQ(oben(), "0.0");
}

TEST_F(NavigationTest, LangeModullisteRolltEinZehntelProRadereignis) {
  plugins(konfig.ressourcen, 40);
  starten();
  const NavEintrag& e = eintrag("MODUL 3");
  double sichtbar = std::stod(tk->rufe({"winfo", "height", app->fenster()._modul_canvas}));
  double gesamt = std::stod(tk->rufe({"winfo", "reqheight", app->fenster()._modul_innen}));
  ASSERT_GT(gesamt, sichtbar);
  EXPECT_EQ(tk->rufe({"winfo", "width", e.row}), tk->rufe({"winfo", "width", app->fenster()._modul_canvas}));

  // Each event moves one unit, a tenth of the visible height, whatever its delta.
  rad(e.lbl, -1200);
  double schritt = std::stod(oben()) * gesamt;
  EXPECT_NEAR(schritt, sichtbar / 10.0, 1.0);
  ereignis(e.bar, {"<Button-5>"});
  EXPECT_NEAR(std::stod(oben()) * gesamt, 2 * schritt, 1.0);
  rad(app->fenster()._modul_innen, 120);
  ereignis(e.row, {"<Button-4>"});
  EXPECT_EQ(oben(), "0.0");
  ereignis(e.row, {"<Button-4>"});
  EXPECT_EQ(oben(), "0.0");

  for (int i = 0; i < 200; ++i) rad(app->fenster()._modul_canvas, -120);
  EXPECT_EQ(tk->rufe_liste({app->fenster()._modul_canvas, "yview"}).at(1), "1.0");

  // The wheel over the core entries does not touch the module list.
  std::string vorher = oben();
  rad(eintrag("CHAT").lbl, 120);
  EXPECT_EQ(oben(), vorher);
}

TEST_F(NavigationTest, KurzeModullisteRolltNicht) {
  plugins(konfig.ressourcen, 2);
  starten();
  rad(eintrag("MODUL 1").lbl, -120);
  EXPECT_EQ(oben(), "0.0");
  klick(eintrag("MODUL 1").lbl);
  EXPECT_EQ(cget(app->fenster()._titel, "-text"), "MODUL 1");
}

TEST_F(NavigationTest, DoppelteTabNamenWerdenAbgewiesen) {
  plugins(konfig.ressourcen, 1);
  plugin_anlegen(konfig.ressourcen, "zweit", "variable TAB_NAME {MODUL 0}\nproc build {p c} {set ::gebaut 1}\n");
  plugin_anlegen(konfig.ressourcen, "kern", "variable TAB_NAME CHAT\nproc build {p c} {set ::gebaut 1}\n");
  testing::internal::CaptureStdout();
  starten();
  std::string ausgabe = testing::internal::GetCapturedStdout();
  EXPECT_EQ(ausgabe,
            "[plugin] kern fehlgeschlagen: Tab-Name „CHAT“ ist schon vergeben\n"
            "[plugin] zweit fehlgeschlagen: Tab-Name „MODUL 0“ ist schon vergeben\n");
  EXPECT_EQ(app->_tab_namen.size(), 6u);
  EXPECT_EQ(app->fenster()._nav.size(), 6u);
  EXPECT_EQ(rufe({"info", "exists", "::gebaut"}), "0");
}

}  // namespace
}  // namespace tandrel::test
