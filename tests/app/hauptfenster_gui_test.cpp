/*
 * Asks Tk about the widgets of the built main window: texts, fonts, colours, pack options, pixel
 * widths and canvas items. Each test calls starten() first, then takes widget paths from
 * app->fenster() or looks them up by caption with finde_text. Tk answers in strings, so most
 * values are compared as text and converted only for arithmetic. Tests that change a size or a
 * text run update before they measure.
 */
#include <cmath>

#include "support/gui_fixture.hpp"

namespace tandrel::test {
namespace {


// The widget whose -text is the given text, searched below a widget.
std::string finde_text(tk::TkLayer& tk, const std::string& unter, const std::string& text) {
  for (const std::string& w : _descendants(tk, unter)) {
    std::string klasse = tk.rufe({"winfo", "class", w});
    // The class is checked first because frames, canvases and entries have no -text option, and
    // asking them would be a Tk error. The first match wins; with none the result is empty, which
    // callers must check before using it as a path.
    if ((klasse == "Label" || klasse == "Button") && tk.cget(w, "-text") == text) return w;
  }
  return "";
}

TEST_F(ClientTest, ZeilenDerTabelleHabenTextSchriftUndFarben) {
  starten();
  const Schriften& s = app->schrift;
  struct Fall {
    const char* text;
    std::string font;
    const char* hintergrund;
    const char* vordergrund;
  };
  // Captions must match exactly. The navigation entry reads "  SCHWARM" with two leading blanks,
  // so "SCHWARM" finds the title instead.
  const Fall faelle[] = {
      {"TANDREL", s.b14_fett, SIDEBAR_BG, BONE}, {"QV · KI-SCHWARM", s.c7_fett, SIDEBAR_BG, FAINT},
      {STATUS_SCHLUESSEL_FEHLT, s.c8, SIDEBAR_BG, DIM}, {"⚙", s.c11, SIDEBAR_BG, DIM},
      {"KERN", s.c8_fett, SIDEBAR_BG, FAINT},    {"MODULE", s.c8_fett, SIDEBAR_BG, FAINT},
      {"SCHWARM", s.b15_fett, INK, BONE},        {"v374", s.MONO, INK, FAINT},
      {"AUFTRAG", s.c8_fett, INK, SIGNAL},       {"senden ▸", s.c9_fett, SIGNAL, INK},
      {"SCHLÜSSEL", s.c8_fett, INK, FAINT},      {"speichern", s.c8, PANEL2, BONE},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.text);
    std::string w = finde_text(*tk, ".", f.text);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(cget(w, "-font"), f.font);
    EXPECT_EQ(cget(w, "-background"), f.hintergrund);
    EXPECT_EQ(cget(w, "-foreground"), f.vordergrund);
  }
  // Ties the stored paths to the widgets found by caption; a field pointing at another widget
  // would pass the colour checks above.
  EXPECT_EQ(app->fenster().status, finde_text(*tk, ".", STATUS_SCHLUESSEL_FEHLT));
  EXPECT_EQ(app->fenster()._titel, finde_text(*tk, ".", "SCHWARM"));
  EXPECT_EQ(app->fenster()._metrik, finde_text(*tk, ".", "v374"));
  EXPECT_EQ(cget(app->fenster().send_btn, "-activebackground"), ACCENT2);
  EXPECT_EQ(cget(app->fenster().send_msg, "-text"), "");
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "");
}

TEST_F(ClientTest, EingabefelderSindFlachUndDerSchluesselMaskiert) {
  starten();
  EXPECT_EQ(cget(app->fenster().auftrag, "-insertbackground"), SIGNAL);
  EXPECT_EQ(cget(app->fenster().auftrag, "-relief"), "flat");
  EXPECT_EQ(pack_wert(app->fenster().auftrag, "-expand"), "1");
  EXPECT_EQ(pack_wert(app->fenster().auftrag, "-ipady"), "5");
  // -show changes only what is drawn; the entry still holds the real key.
  EXPECT_EQ(cget(app->fenster().tok_entry, "-show"), "•");
  EXPECT_EQ(cget(app->fenster().tok_entry, "-width"), "26");
  EXPECT_EQ(cget(app->fenster().tok_entry, "-insertbackground"), BONE);
  EXPECT_EQ(pack_wert(app->fenster().tok_entry, "-ipady"), "3");
}

TEST_F(ClientTest, SeitenleisteBehaeltIhreBreiteBeimVerkleinern) {
  starten();
  std::string sidebar = tk->rufe({"winfo", "parent", tk->rufe({"winfo", "parent", app->fenster().status})});
  EXPECT_EQ(pack_wert(sidebar, "-side"), "left");
  EXPECT_EQ(pack_wert(sidebar, "-fill"), "y");
  // With propagation off, the frame keeps its own width instead of fitting itself to its children.
  EXPECT_EQ(rufe({"pack", "propagate", sidebar}), "0");
  rufe({"wm", "geometry", ".", "820x600"});
  // Until pending geometry events are handled, winfo width still gives the old size.
  rufe({"update"});
  EXPECT_EQ(rufe({"winfo", "width", sidebar}), "222");
  // What is left beside the sidebar and a margin of 14 on both sides: 820 - 222 - 28 = 570.
  EXPECT_EQ(rufe({"winfo", "width", app->fenster()._content_body}), std::to_string(820 - 222 - 2 * 14));
}

TEST_F(ClientTest, NurDerSchwarmRahmenIstPlatziert) {
  starten();
  ASSERT_EQ(app->fenster()._tab_frames.size(), 5u);
  // All five frames exist, but pack slaves lists only those being managed, so a second view left
  // packed would show here.
  std::vector<std::string> platziert = tk->rufe_liste({"pack", "slaves", app->fenster()._content_body});
  ASSERT_EQ(platziert.size(), 1u);
  EXPECT_EQ(platziert[0], app->fenster()._tab_frames.at("SCHWARM"));
  EXPECT_EQ(pack_wert(platziert[0], "-fill"), "both");
  EXPECT_EQ(pack_wert(app->fenster()._content_body, "-pady"), "2 10");
}

TEST_F(ClientTest, LogoZeichnetSpeichenKnotenUndMitte) {
  starten();
  std::string logo;
  // The logo is the sidebar's first canvas; the module list and the views have their own.
  for (const std::string& w : _descendants(*tk, ".")) {
    if (tk->rufe({"winfo", "class", w}) == "Canvas" && w != app->fenster()._modul_canvas && logo.empty()) logo = w;
  }
  ASSERT_FALSE(logo.empty());
  EXPECT_EQ(cget(logo, "-width"), "34");
  EXPECT_EQ(cget(logo, "-highlightthickness"), "0");
  // Canvas items come in stacking order, lowest first: three spokes, three nodes, then the centre,
  // so the nodes cover the spoke ends.
  std::vector<std::string> items = tk->rufe_liste({logo, "find", "all"});
  ASSERT_EQ(items.size(), 7u);
  auto koordinaten = [&](const std::string& item) {
    std::vector<double> k;
    for (const std::string& z : tk->rufe_liste({logo, "coords", item})) k.push_back(std::stod(z));
    return k;
  };
  // Three points 120 degrees apart on a circle of radius 11 around (17, 17): the top is 17 - 11 =
  // 6, the lower two are at x = 17 ± 9.526 and y = 17 + 5.5.
  const double knoten[3][2] = {{17, 6}, {7.474, 22.5}, {26.526, 22.5}};
  const char* farben[3] = {TEAL, BLUE, BONE};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rufe({logo, "type", items[i]}), "line");
    EXPECT_EQ(rufe({logo, "itemcget", items[i], "-fill"}), HAIRLINE);
    std::vector<double> linie = koordinaten(items[i]);
    EXPECT_NEAR(linie[2], knoten[i][0], 0.01);
    EXPECT_NEAR(linie[3], knoten[i][1], 0.01);
    std::vector<double> oval = koordinaten(items[3 + i]);
    // Oval coordinates are left, top, right, bottom. With radius 2.5 the top node has its left
    // edge at 14.5 and its bottom at 8.5.
    EXPECT_NEAR(oval[0], knoten[i][0] - 2.5, 0.01);
    EXPECT_NEAR(oval[3], knoten[i][1] + 2.5, 0.01);
    EXPECT_EQ(rufe({logo, "itemcget", items[3 + i], "-fill"}), farben[i]);
    EXPECT_EQ(rufe({logo, "itemcget", items[3 + i], "-outline"}), "");
  }
  EXPECT_EQ(rufe({logo, "coords", items[6]}), "12.0 12.0 22.0 22.0");
  EXPECT_EQ(rufe({logo, "itemcget", items[6], "-fill"}), SIGNAL);
}

}  // namespace
}  // namespace tandrel::test

namespace tandrel::test {
namespace {

TEST_F(ClientTest, LangerStatustextVerdraengtDenEinstellungsknopfNicht) {
  starten();
  std::string zahnrad = finde_text(*tk, ".", "⚙");
  ASSERT_FALSE(zahnrad.empty());
  tk->konfiguriere(app->fenster().status, {"-text", "offline — " + std::string(40, 'x')});
  rufe({"update"});
  std::string sidebar = tk->rufe({"winfo", "parent", tk->rufe({"winfo", "parent", app->fenster().status})});
  // Root coordinates make the button and the sidebar comparable although they have different
  // parents.
  int rechts = std::stoi(rufe({"winfo", "rootx", zahnrad})) + std::stoi(rufe({"winfo", "width", zahnrad}));
  EXPECT_EQ(rufe({"winfo", "ismapped", zahnrad}), "1");
  EXPECT_GT(std::stoi(rufe({"winfo", "width", zahnrad})), 10);
  EXPECT_LE(rechts, std::stoi(rufe({"winfo", "rootx", sidebar})) + 222);
  EXPECT_EQ(pack_wert(app->fenster().status, "-side"), "left");
  EXPECT_EQ(pack_wert(zahnrad, "-side"), "right");
}

}  // namespace
}  // namespace tandrel::test
