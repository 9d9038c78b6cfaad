// The toolkit's own parts take the console's palette and language: buttons
// under the pointer, selections in the text areas, the scrollbars, and Tk's
// save dialog of the export, which is German and dark like the rest.

#include <chrono>
#include <map>
#include <set>

#include "support/gui_fixture.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

bool in_palette(const std::string& farbe) {
  static const std::set<std::string> palette = {INK,   BONE, DIM,  FAINT,    SIGNAL,     PANEL,  PANEL2,
                                                ALARM, TEAL, BLUE, HAIRLINE, SIDEBAR_BG, ACCENT2};
  return palette.count(farbe) != 0;
}

class AussehenTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    starten();
  }
  // Every widget of these classes below w, w included.
  void sammeln(const std::string& w, const std::set<std::string>& klassen, std::vector<std::string>& aus) {
    if (klassen.count(rufe({"winfo", "class", w}))) aus.push_back(w);
    for (const std::string& k : tk->rufe_liste({"winfo", "children", w})) sammeln(k, klassen, aus);
  }
  std::vector<std::string> alle(const std::set<std::string>& klassen) {
    std::vector<std::string> aus;
    sammeln(".", klassen, aus);
    return aus;
  }
};

// Tk's own active colours are a light grey (#ececec) and black: a dark
// button flashed white under the pointer.
TEST_F(AussehenTest, JederKnopfLeuchtetInFarbenDerPalette) {
  const std::vector<std::string> knoepfe = alle({"Button", "Checkbutton", "Radiobutton"});
  ASSERT_GE(knoepfe.size(), 5u);
  for (const std::string& k : knoepfe) {
    SCOPED_TRACE(k + " " + cget(k, "-text"));
    EXPECT_TRUE(in_palette(cget(k, "-activebackground"))) << cget(k, "-activebackground");
    EXPECT_TRUE(in_palette(cget(k, "-activeforeground"))) << cget(k, "-activeforeground");
    EXPECT_NE(cget(k, "-activebackground"), cget(k, "-activeforeground"));
  }
}

TEST_F(AussehenTest, AuswahlInTextfeldernUndLeistenAusDerPalette) {
  const std::vector<std::string> texte = alle({"Text"});
  ASSERT_GE(texte.size(), 3u);
  for (const std::string& t : texte) {
    SCOPED_TRACE(t);
    for (const char* option : {"-selectbackground", "-selectforeground", "-inactiveselectbackground"}) {
      EXPECT_TRUE(in_palette(cget(t, option))) << option << " " << cget(t, option);
    }
    EXPECT_NE(cget(t, "-selectbackground"), cget(t, "-background"));
    EXPECT_NE(cget(t, "-selectbackground"), cget(t, "-selectforeground"));
  }
  // The scrollbars draw from their style; in every state its colours are the palette's.
  ASSERT_FALSE(alle({"TScrollbar"}).empty());
  for (const char* stil : {"Vertical.TScrollbar", "Horizontal.TScrollbar"}) {
    for (const char* option :
         {"-background", "-troughcolor", "-arrowcolor", "-bordercolor", "-lightcolor", "-darkcolor"}) {
      for (const char* zustand : {"", "active", "pressed", "disabled"}) {
        const std::string farbe = rufe({"ttk::style", "lookup", stil, option, zustand});
        EXPECT_TRUE(in_palette(farbe)) << stil << " " << option << " " << zustand << ": " << farbe;
      }
    }
  }
}

// Tk's file dialog on X11 is its own Tcl dialog: it reads its texts through
// msgcat and its colours from the option database and the ttk styles.
TEST_F(AussehenTest, SpeicherDialogSprichtDeutschUndIstDunkel) {
  EXPECT_EQ(rufe({"::msgcat::mclocale"}), "de");
  EXPECT_EQ(rufe({"namespace", "eval", "::tk", tk::Wort::liste({"::msgcat::mc", "&Cancel"})}), "&Abbruch");

  const std::string dialog = ".__tk_filedialog";
  std::map<std::string, std::string> gesehen;
  std::function<void()> ansehen = [&] {
    if (!tk->existiert(dialog) || rufe({"winfo", "ismapped", dialog}) != "1") {
      tk->nach(10ms, ansehen);
      return;
    }
    const std::string f2 = dialog + ".contents.f2";
    gesehen["titel"] = rufe({"wm", "title", dialog});
    gesehen["ok"] = cget(f2 + ".ok", "-text");
    gesehen["abbrechen"] = cget(f2 + ".cancel", "-text");
    gesehen["name"] = cget(f2 + ".lab", "-text");
    gesehen["typ"] = cget(f2 + ".lab2", "-text");
    for (const std::string& w : alle({"Canvas"})) {
      if (w.rfind(dialog, 0) == 0) gesehen["liste"] = cget(w, "-background");
    }
    gesehen["fenster"] = cget(dialog, "-background");
    gesehen["menue"] = cget(f2 + ".menu.m", "-background");
    gesehen["menue aktiv"] = cget(f2 + ".menu.m", "-activebackground");
    gesehen["TFrame grund"] = rufe({"ttk::style", "lookup", "TFrame", "-background"});
    for (const char* stil : {"TLabel", "TButton", "TMenubutton", "TCheckbutton"}) {
      gesehen[std::string(stil) + " grund"] = rufe({"ttk::style", "lookup", stil, "-background"});
      gesehen[std::string(stil) + " schrift"] = rufe({"ttk::style", "lookup", stil, "-foreground"});
    }
    // What the pointer lights up.
    for (const char* stil : {"TButton", "TMenubutton", "TCheckbutton"}) {
      gesehen[std::string(stil) + " aktiv"] = rufe({"ttk::style", "lookup", stil, "-background", "active"});
    }
    gesehen["TEntry feld"] = rufe({"ttk::style", "lookup", "TEntry", "-fieldbackground"});
    gesehen["TEntry schrift"] = rufe({"ttk::style", "lookup", "TEntry", "-foreground"});
    gesehen["TEntry auswahl"] = rufe({"ttk::style", "lookup", "TEntry", "-selectbackground", "focus"});
    rufe({f2 + ".cancel", "invoke"});
  };
  tk->nach(0ms, ansehen);
  EXPECT_EQ(app->schwarm_ansicht().speicherort("lauf.md"), std::nullopt);

  EXPECT_EQ(gesehen["titel"], "Lauf exportieren");
  EXPECT_EQ(gesehen["ok"], "Speichern");
  EXPECT_EQ(gesehen["abbrechen"], "Abbruch");
  EXPECT_EQ(gesehen["name"], "Dateiname:");
  EXPECT_EQ(gesehen["typ"], "Dateien des Typs:");
  for (const auto& [was, farbe] : gesehen) {
    if (was == "titel" || was == "ok" || was == "abbrechen" || was == "name" || was == "typ") continue;
    EXPECT_TRUE(in_palette(farbe)) << was << ": " << farbe;
  }
  EXPECT_EQ(gesehen.count("liste"), 1u);
}

}  // namespace
}  // namespace tandrel::test
