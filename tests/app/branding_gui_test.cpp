/*
 * Checks the main window's look and its closing against a live Tk: title and size, the drawn icon,
 * the named fonts and the shutdown. Tests on ClientTest call starten() before they read anything
 * from app, then compare what Tk itself reports with the palette constants and the font names held
 * in app->schrift. The icon is checked twice, as pixels of the Tk image and as the data the window
 * system holds for a window.
 */
#include "support/gui_fixture.hpp"
#include "support/x_fenster.hpp"
#include "tk/titelleiste.hpp"

namespace tandrel::test {
namespace {

// Tk's photo "get" answers with decimal channels, so "#c8ff3c" has to become "200 255 60" before
// the two can be compared.
std::string rgb(const char* farbe) {
  unsigned r = 0, g = 0, b = 0;
  std::sscanf(farbe, "#%02x%02x%02x", &r, &g, &b);
  return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
}

TEST_F(ClientTest, FensterHatTitelGroesseUndMindestgroesse) {
  starten();
  EXPECT_EQ(rufe({"wm", "title", "."}), "TANDREL · QV — KI-Schwarm-Konsole");
  EXPECT_EQ(cget(".", "-background"), INK);
  EXPECT_EQ(rufe({"winfo", "width", "."}), "1200");
  EXPECT_EQ(rufe({"winfo", "height", "."}), "900");
  EXPECT_EQ(rufe({"wm", "minsize", "."}), "820 600");
}

TEST_F(ClientTest, IconPixelFolgenDerQuadrattabelle) {
  starten();
  ASSERT_FALSE(app->fenster()._icon.empty());
  EXPECT_EQ(rufe({"image", "width", app->fenster()._icon}), "32");
  EXPECT_EQ(rufe({"image", "height", app->fenster()._icon}), "32");
  struct Fall {
    int x, y;
    const char* farbe;
  };
  // Points sit on both sides of the squares' edges, so a shift by one pixel fails: x 13 and 18 are
  // still TEAL, while 12 and 19 already show the background.
  const Fall faelle[] = {
      {0, 0, SIDEBAR_BG},
      {31, 31, SIDEBAR_BG},
      {13, 3, TEAL},
      {18, 8, TEAL},
      {12, 3, SIDEBAR_BG},
      {19, 8, SIDEBAR_BG},
      {22, 19, BLUE},
      {27, 24, BLUE},
      {28, 24, SIDEBAR_BG},
      {5, 19, BONE},
      {9, 24, BONE},
      {10, 22, BONE},
      {4, 19, SIDEBAR_BG},
      // The centre square paints over the rightmost column of the lower left one.
      {10, 19, SIGNAL},
      {10, 21, SIGNAL},
      {9, 19, BONE},
      {21, 21, SIGNAL},
      {22, 22, BLUE},
      {15, 9, SIDEBAR_BG},
      {15, 10, SIGNAL},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::to_string(f.x) + "," + std::to_string(f.y));
    EXPECT_EQ(rufe({app->fenster()._icon, "get", f.x, f.y}), rgb(f.farbe));
  }
}

TEST_F(ClientTest, SpaetereFensterTragenDasIcon) {
  starten();
  std::string oben = tk->widget("toplevel", ".");
  // Lets Tk finish its pending window work, so that both windows exist with their icons before
  // these are read.
  tk->rufe({"update"});
  std::vector<unsigned long> haupt = fenster_icon(*tk, ".");
  std::vector<unsigned long> spaeter = fenster_icon(*tk, oben);
  // Width and height come first, then one value per pixel, row by row: pixel (16, 16) is at 2 + 16
  // * 32 + 16 = 530.
  ASSERT_EQ(haupt.size(), 2u + 32 * 32);
  EXPECT_EQ(haupt[0], 32u);
  EXPECT_EQ(spaeter, haupt);
  // Pixel (16, 16) is the centre square.
  EXPECT_EQ(haupt[2 + 16 * 32 + 16] & 0xffffff, 0xc8ff3cu);
}

TEST_F(TkTest, OhneWindowsBleibtDieTitelleisteUnberuehrt) {
  EXPECT_FALSE(dunkle_titelleiste(*tk, "."));
  EXPECT_EQ(rufe({"wm", "state", "."}), "normal");
}

TEST_F(ClientTest, SchriftenSindBenannteFontsMitErsatzfamilie) {
  starten();
  const Schriften& s = app->schrift;
  std::string fest = rufe({"font", "actual", "TkFixedFont", "-family"});
  std::vector<std::string> familien = tk->rufe_liste({"font", "families"});
  // Consolas is not installed everywhere, so the expected family depends on the fonts Tk finds
  // here.
  bool consolas = std::find(familien.begin(), familien.end(), "Consolas") != familien.end();
  EXPECT_EQ(s.consolas_familie, consolas ? "Consolas" : fest);
  struct Fall {
    std::string name;
    int groesse;
    const char* gewicht;
    const char* neigung;
  };
  const Fall faelle[] = {
      {s.MONO, 9, "normal", "roman"},    {s.c8_fett, 8, "bold", "roman"},   {s.c9_kursiv, 9, "normal", "italic"},
      {s.c10_fett, 10, "bold", "roman"}, {s.c14_fett, 14, "bold", "roman"}, {s.b15_fett, 15, "bold", "roman"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(rufe({"font", "configure", f.name, "-size"}), std::to_string(f.groesse));
    EXPECT_EQ(rufe({"font", "configure", f.name, "-weight"}), f.gewicht);
    EXPECT_EQ(rufe({"font", "configure", f.name, "-slant"}), f.neigung);
  }
  EXPECT_EQ(rufe({"font", "configure", s.MONO, "-family"}), s.consolas_familie);
  EXPECT_EQ(rufe({"font", "configure", s.b14_fett, "-family"}), s.bahnschrift_familie);
}

TEST_F(ClientTest, SchliessenBeendetDieSchleifeUndVerwirftDenTimer) {
  // The clock stands still from here on, so the 20 ms timer cannot run before the window is
  // closed.
  tk->uhr_anhalten();
  starten();
  app->schliessen_verbinden();
  bool gelaufen = false;
  app->_after_id = tk->nach(std::chrono::milliseconds(20), [&] { gelaufen = true; });
  // Fetched now because the queue is still asked for its state after the window is gone.
  auto ui = tk->ui();

  // Runs the command registered for the close button at global level, as Tk would, so the
  // registration is tested too.
  std::string befehl = rufe({"wm", "protocol", ".", "WM_DELETE_WINDOW"});
  tk->rufe({"uplevel", "#0", befehl});

  EXPECT_TRUE(app->zustand->_stop.ist_gesetzt());
  EXPECT_FALSE(app->_after_id.has_value());
  EXPECT_FALSE(tk->hauptfenster_da());
  EXPECT_FALSE(ui->offen());
  tk->hauptschleife();  // returns at once: no main window is left
  // One second is well past the 20 ms, so a timer that outlived the closing would set gelaufen.
  tk->vorspulen(std::chrono::seconds(1));
  EXPECT_FALSE(gelaufen);
}

}  // namespace
}  // namespace tandrel::test
