// The main window's keys, the Tab order and the focus outline.

#include "support/gui_fixture.hpp"
#include "support/plugin_ordner.hpp"
#include "ui/fokus.hpp"

namespace tandrel::test {
namespace {

class TastaturTest : public ClientTest {
 protected:
  const NavEintrag& eintrag(const std::string& name) {
    for (const auto& [n, e] : app->fenster()._nav) {
      if (n == name) return e;
    }
    throw std::runtime_error("kein Eintrag " + name);
  }
  // The focus within the main window, whether or not the X server has given
  // this process the keyboard: tests on one display share it.
  std::string fokus() { return rufe({"focus", "-lastfor", "."}); }
  // The widget that Tab in w moves the focus to.
  std::string tab(const std::string& w) {
    taste(w, "<Tab>");
    EXPECT_TRUE(warte_bis(*tk, [&] { return fokus() != w; })) << "Tab bleibt in " << w;
    // Tk names the new focus before it has handled the FocusIn and FocusOut
    // events it queued for it; the bindings on them have run after this.
    tk->rufe({"update"});
    return fokus();
  }
  // The colours (background, foreground) of knopf while fokus has the
  // keyboard, once its background is hintergrund or the wait gives up. The
  // tests share one display, and another test's window may take the keyboard
  // at any moment, which moves Tk's focus out with a FocusOut: the keyboard is
  // taken back until it stays long enough to read the colours.
  std::pair<std::string, std::string> farben_mit_fokus(const std::string& fokus_auf, const std::string& knopf,
                                                       const std::string& hintergrund) {
    std::pair<std::string, std::string> farben;
    warte_bis(*tk, [&] {
      if (fokus() != fokus_auf) tk->rufe({"focus", "-force", fokus_auf});
      farben = {cget(knopf, "-background"), cget(knopf, "-foreground")};
      return fokus() == fokus_auf && farben.first == hintergrund;
    });
    return farben;
  }
  // The one button among the children of parent whose text is text.
  std::string knopf_mit_text(const std::string& eltern, const std::string& text) {
    for (const std::string& w : _descendants(*tk, eltern)) {
      if (rufe({"winfo", "class", w}) == "Button" && cget(w, "-text") == text) return w;
    }
    throw std::runtime_error("kein Knopf " + text);
  }
  std::string speichern() { return knopf_mit_text(rufe({"winfo", "parent", app->fenster().tok_entry}), "speichern"); }
  bool einstellungen_offen() { return app->einstellungen()._win && tk->existiert(*app->einstellungen()._win); }
};

TEST_F(TastaturTest, StrgZifferWechseltDenTabVonUeberallHer) {
  plugin_anlegen(konfig.ressourcen, "modul0", leeres_plugin("MODUL 0"));
  plugin_anlegen(konfig.ressourcen, "modul1", leeres_plugin("MODUL 1"));
  starten();
  rufe({app->fenster().auftrag, "insert", 0, "alt"});
  struct Fall {
    const char* taste;
    std::string fokus;
    const char* tab;  // the tab shown afterwards
  };
  const Fall faelle[] = {
      {"<Control-Key-2>", app->fenster().auftrag, "AUTOBAHN"},
      {"<Control-Key-6>", app->fenster().tok_entry, "MODUL 0"},
      {"<Control-Key-3>", eintrag("CHAT").lbl, "BELEGSCHAFT"},
      {"<Control-Key-7>", app->fenster().send_btn, "MODUL 1"},
      // Beyond the last plug-in a key does nothing.
      {"<Control-Key-8>", app->fenster().auftrag, "MODUL 1"},
      {"<Control-Key-5>", app->fenster().auftrag, "VERLAUF"},
      {"<Control-Key-4>", app->fenster()._zahnrad, "CHAT"},
      {"<Control-Key-9>", app->chat_ansicht()._chat_entry, "CHAT"},
      {"<Control-Key-1>", app->chat_ansicht()._chat_entry, "SCHWARM"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.taste);
    taste(f.fokus, f.taste);
    EXPECT_EQ(app->_aktiver_tab, f.tab);
    EXPECT_EQ(cget(app->fenster()._titel, "-text"), f.tab);
    EXPECT_EQ(tk->rufe_liste({"pack", "slaves", app->fenster()._content_body}),
              std::vector<std::string>{app->fenster()._tab_frames.at(f.tab)});
  }
  // Nothing was typed into the entries on the way.
  EXPECT_EQ(rufe({app->fenster().auftrag, "get"}), "alt");
  EXPECT_EQ(rufe({app->fenster().tok_entry, "get"}), "");
  EXPECT_EQ(rufe({app->chat_ansicht()._chat_entry, "get"}), "");
}

TEST_F(TastaturTest, DerFokusBleibtNichtInEinemVerstecktenTab) {
  starten();
  const std::string chat = app->chat_ansicht()._chat_entry;
  taste(app->fenster().auftrag, "<Control-Key-4>");
  taste(chat, "<Control-Key-1>");
  EXPECT_EQ(fokus(), ".");
  // A click on a sidebar entry too.
  taste(app->fenster().auftrag, "<Control-Key-4>");
  taste(chat, "<Control-Key-4>");
  ASSERT_EQ(fokus(), chat);
  ereignis(eintrag("AUTOBAHN").lbl, {"<Button-1>"});
  EXPECT_EQ(fokus(), ".");
  // The focus outside the tab stays where it is.
  taste(app->fenster().auftrag, "<Control-Key-4>");
  EXPECT_EQ(fokus(), app->fenster().auftrag);
}

TEST_F(TastaturTest, StrgLFuehrtInsAuftragsfeldUndMarkiertEs) {
  starten();
  rufe({app->fenster().auftrag, "insert", 0, "letzter Auftrag"});
  rufe({app->fenster().tok_entry, "insert", 0, "tok"});
  for (const char* t : {"<Control-Key-l>", "<Control-Key-L>"}) {
    SCOPED_TRACE(t);
    taste(app->fenster().tok_entry, t);
    EXPECT_EQ(fokus(), app->fenster().auftrag);
    EXPECT_EQ(rufe({app->fenster().auftrag, "selection", "present"}), "1");
    EXPECT_EQ(rufe({app->fenster().auftrag, "index", "sel.first"}), "0");
    EXPECT_EQ(rufe({app->fenster().auftrag, "index", "sel.last"}), "15");
    EXPECT_EQ(rufe({app->fenster().auftrag, "index", "insert"}), "15");
  }
  EXPECT_EQ(cget(app->fenster().auftrag, "-selectbackground"), FAINT);
  EXPECT_EQ(cget(app->fenster().auftrag, "-selectforeground"), BONE);
  // In the order entry itself the key changes no text.
  taste(app->fenster().auftrag, "<Control-Key-l>");
  EXPECT_EQ(rufe({app->fenster().auftrag, "get"}), "letzter Auftrag");
  EXPECT_EQ(rufe({app->fenster().tok_entry, "get"}), "tok");
}

TEST_F(TastaturTest, StrgKommaOeffnetDieEinstellungenWieDerKnopfUndEscapeSchliesst) {
  starten();
  taste(app->fenster().auftrag, "<Control-Key-comma>");
  ASSERT_TRUE(einstellungen_offen());
  const std::string w = *app->einstellungen()._win;
  // As with the button, a second press finds the open window.
  taste(app->fenster().tok_entry, "<Control-Key-comma>");
  EXPECT_EQ(*app->einstellungen()._win, w);
  EXPECT_EQ(tk->rufe_liste({"winfo", "children", "."}).size(), 2u);  // the main body and one window

  // Escape in the main window leaves it open; in the window it closes it,
  // from any of its controls, by the same path as the window manager's close.
  taste(app->fenster().auftrag, "<Escape>");
  EXPECT_TRUE(einstellungen_offen());
  taste(app->einstellungen().key_entry, "<Escape>");
  EXPECT_FALSE(app->einstellungen()._win);
  EXPECT_EQ(rufe({"winfo", "exists", w}), "0");
  taste(app->fenster().auftrag, "<Control-Key-comma>");
  ASSERT_TRUE(einstellungen_offen());
  // An open provider list closes first.
  const std::string box = app->einstellungen().prov_menu;
  tk->konfiguriere(box, {"-values", tk::Wort::liste({"a", "b"})});
  rufe({"ttk::combobox::Post", box});
  const std::string liste = box + ".popdown.f.l";
  ASSERT_TRUE(warte_bis(*tk, [&] { return rufe({"winfo", "ismapped", box + ".popdown"}) == "1"; }));
  taste(liste, "<Escape>");
  ASSERT_TRUE(warte_bis(*tk, [&] { return rufe({"winfo", "ismapped", box + ".popdown"}) == "0"; }));
  EXPECT_TRUE(einstellungen_offen());
  taste(box, "<Escape>");
  EXPECT_FALSE(app->einstellungen()._win);

  // A disabled gear button refuses the key as it refuses a click.
  tk->konfiguriere(app->fenster()._zahnrad, {"-state", "disabled"});
  taste(app->fenster().auftrag, "<Control-Key-comma>");
  EXPECT_FALSE(app->einstellungen()._win);
}

TEST_F(TastaturTest, TabFolgtDerLesereihenfolge) {
  starten();
  const std::string start = eintrag("SCHWARM").lbl;
  std::vector<std::string> folge = {start};
  while (folge.size() < 40) {
    const std::string naechster = tab(folge.back());
    if (naechster == start) break;
    folge.push_back(naechster);
  }
  const std::vector<std::string> erwartet = {
      start,
      eintrag("AUTOBAHN").lbl,
      eintrag("BELEGSCHAFT").lbl,
      eintrag("CHAT").lbl,
      eintrag("VERLAUF").lbl,
      app->fenster()._zahnrad,
      app->fenster().auftrag,
      app->fenster().send_btn,
      app->fenster().tok_entry,
      speichern(),
      knopf_mit_text(app->fenster()._tab_frames.at("SCHWARM"), "kopieren"),
      knopf_mit_text(app->fenster()._tab_frames.at("SCHWARM"), "exportieren"),
      app->schwarm_ansicht().log_filter,
  };
  EXPECT_EQ(folge, erwartet);

  // Another tab brings its own controls after the key row.
  taste(app->fenster().auftrag, "<Control-Key-4>");
  const ChatAnsicht& chat = app->chat_ansicht();
  EXPECT_EQ(tab(speichern()), chat._chat_entry);
  EXPECT_EQ(tab(chat._chat_entry), chat._chat_btn);
  EXPECT_EQ(tab(chat._chat_btn), knopf_mit_text(app->fenster()._tab_frames.at("CHAT"), "leeren"));
  // Shift+Tab goes back.
  taste(app->fenster().auftrag, "<Shift-Tab>");
  EXPECT_EQ(fokus(), app->fenster()._zahnrad);
}

TEST_F(TastaturTest, FokusRandInSignalStattGrauemRing) {
  starten();
  struct Fall {
    std::string widget;
    const char* umgebung;
  };
  const Fall faelle[] = {
      {app->fenster().auftrag, INK},          {app->fenster().send_btn, INK},
      {app->fenster().tok_entry, INK},        {speichern(), INK},
      {app->fenster()._zahnrad, SIDEBAR_BG},  {eintrag("AUTOBAHN").lbl, SIDEBAR_BG},
      {app->chat_ansicht()._chat_entry, INK},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.widget);
    EXPECT_EQ(cget(f.widget, "-highlightthickness"), std::to_string(FOKUS_BREITE));
    EXPECT_EQ(cget(f.widget, "-highlightcolor"), SIGNAL);
    EXPECT_EQ(cget(f.widget, "-highlightbackground"), f.umgebung);
  }
  // The read-only texts and the labels take no focus and get no outline.
  EXPECT_EQ(cget(app->schwarm_ansicht().log, "-highlightthickness"), "0");
  EXPECT_EQ(cget(app->fenster().status, "-highlightthickness"), "0");

  // The active entry's outline keeps to its background when it changes.
  EXPECT_EQ(cget(eintrag("SCHWARM").lbl, "-highlightbackground"), PANEL2);
  ereignis(eintrag("AUTOBAHN").lbl, {"<Enter>"});
  EXPECT_EQ(cget(eintrag("AUTOBAHN").lbl, "-highlightbackground"), PANEL2);
  ereignis(eintrag("AUTOBAHN").lbl, {"<Leave>"});
  EXPECT_EQ(cget(eintrag("AUTOBAHN").lbl, "-highlightbackground"), SIDEBAR_BG);

  // A button filled with SIGNAL shows its colours swapped while it has the focus.
  const std::string knopf = app->fenster().send_btn;
  EXPECT_EQ(tab(app->fenster().auftrag), knopf);
  auto [hinten, vorne] = farben_mit_fokus(knopf, knopf, INK);
  EXPECT_EQ(hinten, INK);
  EXPECT_EQ(vorne, SIGNAL);
  EXPECT_EQ(tab(knopf), app->fenster().tok_entry);
  std::tie(hinten, vorne) = farben_mit_fokus(app->fenster().tok_entry, knopf, SIGNAL);
  EXPECT_EQ(hinten, SIGNAL);
  EXPECT_EQ(vorne, INK);
}

TEST_F(TastaturTest, SeitenleisteMitTastenBedienbar) {
  for (int i = 0; i < 30; ++i) {
    plugin_anlegen(konfig.ressourcen, "modul" + std::string(i < 10 ? "0" : "") + std::to_string(i),
                   leeres_plugin("MODUL " + std::to_string(i)));
  }
  starten();
  taste(eintrag("AUTOBAHN").lbl, "<Return>");
  EXPECT_EQ(app->_aktiver_tab, "AUTOBAHN");
  taste(eintrag("BELEGSCHAFT").lbl, "<space>");
  EXPECT_EQ(app->_aktiver_tab, "BELEGSCHAFT");

  // An entry that the focus reaches below the visible part of the list is scrolled into view.
  const auto sichtbar = [&](const std::string& name) {
    const double oben = std::stod(rufe({app->fenster()._modul_canvas, "canvasy", 0}));
    const double y = std::stod(rufe({"winfo", "y", eintrag(name).row}));
    const double hoehe = std::stod(rufe({"winfo", "height", eintrag(name).row}));
    const double canvas = std::stod(rufe({"winfo", "height", app->fenster()._modul_canvas}));
    return y >= oben && y + hoehe <= oben + canvas;
  };
  ASSERT_FALSE(sichtbar("MODUL 29"));
  taste(eintrag("MODUL 29").lbl, "<Return>");
  EXPECT_EQ(app->_aktiver_tab, "MODUL 29");
  EXPECT_TRUE(sichtbar("MODUL 29"));
  EXPECT_EQ(tab(eintrag("MODUL 29").lbl), app->fenster()._zahnrad);
  EXPECT_EQ(tab(eintrag("VERLAUF").lbl), eintrag("MODUL 0").lbl);
  EXPECT_TRUE(sichtbar("MODUL 0"));
}

}  // namespace
}  // namespace tandrel::test
