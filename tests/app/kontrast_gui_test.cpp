// The switch "Hoher Kontrast": the colours in use in the open windows, and the
// preferences file that keeps the switch across a restart.

#include "files/vorlieben.hpp"
#include "support/server_fixture.hpp"
#include "ui/aussehen.hpp"
#include "ui/kontrast.hpp"
#include "views/schwarm_ansicht.hpp"
#include "views/verlauf_ansicht.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// Flips the contrast switch through the settings window and measures colour pairs in the live
// widgets. Findings are collected in a list instead of failing at the first one, so a single run
// names every pair that falls short; an empty list means success.
class KontrastSchalterTest : public ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    mit_token();
    // One provider without a key and one with, answered before the client starts. The contrast
    // test later waits for the entries in keys_box.
    server.setze_json("GET", "/tandrel-api/keys",
                      R"({"provider": [{"provider": "a", "gesetzt": false, "anmeldung": "https://a.example/"},
                                       {"provider": "b", "gesetzt": true}]})");
  }
  void TearDown() override {
    ServerClientTest::TearDown();
    // The chosen palette outlives the app, so it is put back to the default here; otherwise the
    // next test in this process would begin with high contrast.
    palette_waehlen(false);
  }

  // Each call inverts the current state, so a second one goes back. Waiting for the background
  // work lets callers read the preferences file straight afterwards. A failing ASSERT leaves only
  // this helper, not the calling test.
  void schalter_umlegen() {
    app->_einstellungen();
    tk->rufe({"update"});
    rufe({app->einstellungen().kontrast_knopf, "invoke"});
    ASSERT_TRUE(arbeit_abwarten());
    tk->rufe({"update"});
  }

  // One finding: what is drawn, its colours and their ratio below the need.
  void messen(std::vector<std::string>& fehler, const std::string& was, const std::string& vorn,
              const std::string& hinten, double mindestens) {
    // No ratio comes back when a value is not a usable colour; that counts as a finding too. The
    // limit itself passes: with a need of 3, a ratio of 3.0 is fine and 2.9 is entered.
    const auto k = kontrast_verhaeltnis(vorn, hinten);
    if (!k) {
      fehler.push_back(was + ": keine Farbe " + vorn + " / " + hinten);
    } else if (*k < mindestens) {
      fehler.push_back(was + ": " + vorn + " auf " + hinten + " = " + std::to_string(*k));
    }
  }

  // Themed ttk containers have no -background option and make cget throw, so the search climbs to
  // the next ancestor until one answers. It ends at the latest at the main window, which has the
  // option.
  std::string hintergrund_um(const std::string& w) {
    const std::string eltern = rufe({"winfo", "parent", w});
    try {
      return cget(eltern, "-background");
    } catch (const tk::TkFehler&) {
      return hintergrund_um(eltern);
    }
  }

  // Every text and its background, every edge, selection and focus mark and
  // what is around it, in the widgets below w.
  void alle_paare(const std::string& w, std::vector<std::string>& fehler) {
    const std::string klasse = rufe({"winfo", "class", w});
    const bool mit_text = klasse == "Label" || klasse == "Button" || klasse == "Checkbutton" || klasse == "Entry" ||
                          klasse == "Text" || klasse == "Listbox";
    // Disabled widgets and labels without text are passed over here. A read-only Text still has
    // its tags measured below.
    if (mit_text && cget(w, "-state") != "disabled" && (klasse != "Label" || !cget(w, "-text").empty())) {
      messen(fehler, w + " Text", cget(w, "-foreground"), cget(w, "-background"), KONTRAST_TEXT);
    }
    if (klasse == "Text") {
      for (const std::string& tag : tk->rufe_liste({w, "tag", "names"})) {
        const std::string vorn = rufe({w, "tag", "cget", tag, "-foreground"});
        const std::string hinten = rufe({w, "tag", "cget", tag, "-background"});
        // A tag without its own background is drawn on the widget's, so that is the colour its
        // text is measured against.
        if (!vorn.empty())
          messen(fehler, w + " Tag " + tag, vorn, hinten.empty() ? cget(w, "-background") : hinten, KONTRAST_TEXT);
        // The "sel" tag is left out because the selection is measured separately below, for the
        // widgets where it matters.
        if (!hinten.empty() && tag != "sel")
          messen(fehler, w + " Tag-Fläche " + tag, hinten, cget(w, "-background"), KONTRAST_RAND);
      }
    }
    if (klasse == "Button" || klasse == "Checkbutton") {
      messen(fehler, w + " unter dem Zeiger", cget(w, "-activeforeground"), cget(w, "-activebackground"),
             KONTRAST_TEXT);
    }
    const bool eingabe = klasse == "Entry" || (klasse == "Text" && cget(w, "-state") == "normal");
    if (eingabe || klasse == "Listbox") {
      messen(fehler, w + " Auswahl", cget(w, "-selectbackground"), cget(w, "-background"), KONTRAST_RAND);
      messen(fehler, w + " Text der Auswahl", cget(w, "-selectforeground"), cget(w, "-selectbackground"),
             KONTRAST_TEXT);
    }
    // Tk draws this ring in -highlightcolor with the focus and in -highlightbackground without it.
    // It lies at the widget's outer edge, so it is compared with the surroundings, not the
    // widget's own background. Only input fields must also show an edge when unfocused.
    if (mit_text && cget(w, "-highlightthickness") != "0") {
      messen(fehler, w + " Fokus", cget(w, "-highlightcolor"), hintergrund_um(w), KONTRAST_RAND);
      if (eingabe) messen(fehler, w + " Rand", cget(w, "-highlightbackground"), hintergrund_um(w), KONTRAST_RAND);
    }
    if (klasse == "Canvas") {
      for (const std::string& id : tk->rufe_liste({w, "find", "all"})) {
        if (rufe({w, "type", id}) != "text" || rufe({w, "itemcget", id, "-text"}).empty()) continue;
        messen(fehler, w + " Text " + id, rufe({w, "itemcget", id, "-fill"}), cget(w, "-background"), KONTRAST_TEXT);
      }
    }
    // winfo children also lists toplevels, so a walk from "." reaches the settings window as well
    // as hidden views.
    for (const std::string& kind : tk->rufe_liste({"winfo", "children", w})) alle_paare(kind, fehler);
  }
};

TEST_F(KontrastSchalterTest, SchalterFaerbtDasOffeneHauptfensterUmUndBleibtNachDemNeustart) {
  starten();
  const std::string timing = app->schwarm_ansicht().timing;
  EXPECT_EQ(cget(timing, "-foreground"), STANDARD_PALETTE.FAINT);
  schalter_umlegen();
  EXPECT_EQ(rufe({"set", app->einstellungen().kontrast_var}), "1");
  EXPECT_TRUE(app->hoher_kontrast());
  EXPECT_EQ(cget(timing, "-foreground"), KONTRAST_PALETTE.FAINT) << "the open main window, without a rebuild";
  EXPECT_EQ(cget(app->einstellungen().key_entry, "-highlightbackground"), KONTRAST_PALETTE.FELDRAND);
  EXPECT_TRUE(vorlieben_laden(vorlieben_pfad(home.pfad())).hoher_kontrast);

  // A restart of the client reads the switch and builds in the palette.
  app.reset();
  // The app goes first because it works on this Tk layer; only then is the interpreter replaced.
  tk.reset();
  tk = tk::TkLayer::starten("tandreltest");
  // Without this reset the palette chosen before the restart would still be in force, and the
  // colour check below would pass even if the file were never read.
  palette_waehlen(false);
  starten();
  EXPECT_TRUE(app->hoher_kontrast());
  EXPECT_EQ(cget(app->schwarm_ansicht().timing, "-foreground"), KONTRAST_PALETTE.FAINT);
  app->_einstellungen();
  tk->rufe({"update"});
  EXPECT_EQ(rufe({"set", app->einstellungen().kontrast_var}), "1");

  // Off again: the default colours come back, and the file says so.
  rufe({app->einstellungen().kontrast_knopf, "invoke"});
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(cget(app->schwarm_ansicht().timing, "-foreground"), STANDARD_PALETTE.FAINT);
  EXPECT_EQ(cget(app->einstellungen().key_entry, "-highlightbackground"), INK);
  EXPECT_FALSE(vorlieben_laden(vorlieben_pfad(home.pfad())).hoher_kontrast);
}

// Fills the views under high contrast, then switches off and on again, so the final count covers
// widgets recoloured in place and not only freshly built ones.
TEST_F(KontrastSchalterTest, ImHohenKontrastReichtJedesPaarInBeidenFenstern) {
  starten();
  schalter_umlegen();
  // Every view with something to show: a run with its makers, the pipeline and the pool.
  app->_update_schwarm(Json::parse(R"({"lauf": 3, "status": "running", "phase": "macher", "mission": "M",
      "strateg": {"city": "s", "text": "Plan"}, "macher": [{"city": "a", "model": "m-1", "status": "fertig",
      "text": "eins", "provider": "groq"}, {"city": "b", "model": "m-2", "status": "arbeitet", "text": "zwei"}],
      "synthese": {"text": "URTEIL: GO"}})"));
  app->_update_autobahn(Json::parse(R"({"lauf": 3, "working": "baut", "aufgabe": "A", "turns": [
      {"stage": "coder", "city": "qwen", "ts": "2026-12-15 09:13:31", "text": "Code"}]})"));
  Json modelle = Json::array();
  const char* kategorien[] = {"reasoning", "general", "code"};
  // The models agree with the totals passed below: number 2 is not live, which leaves 5. Odd
  // numbers are groq (1, 3, 5), even ones nvidia (0 and 4 live), giving 3 and 2.
  for (int i = 0; i < 6; ++i) {
    modelle.push_back({{"id", "anbieter/m" + std::to_string(i)},
                       {"kategorie", kategorien[i % 3]},
                       {"live", i != 2},
                       {"provider", i % 2 ? "groq" : "nvidia"},
                       {"latenz_s", 0.5 + i}});
  }
  app->_update_belegschaft({{"live", 5}, {"nach_provider", {{"groq", 3}, {"nvidia", 2}}}, {"belegschaft", modelle}},
                           Json::array());
  for (const char* tab : {"AUTOBAHN", "BELEGSCHAFT", "CHAT", "VERLAUF", "SCHWARM"}) {
    app->_tab_wechsel(tab);
    tk->rufe({"update"});
  }
  // The same count in the default palette finds what the switch is for: FAINT's texts, the edgeless fields.
  std::vector<std::string> vorher;
  schalter_umlegen();
  alle_paare(".", vorher);
  // Guards the measurement itself: a walk that found nothing at all would also leave the final
  // list empty.
  EXPECT_GT(vorher.size(), 5u) << ::testing::PrintToString(vorher);
  schalter_umlegen();
  // The provider entries arrive in the background, and their colours would be missed if the count
  // began before they exist.
  ASSERT_TRUE(warte_bis(
      *tk,
      [&] {
        return !tk->rufe_liste({"winfo", "children", app->einstellungen().keys_box}).empty();
      },
      10s));
  // The combo box's drop-down list exists once it was opened.
  rufe({"ttk::combobox::PopdownWindow", app->einstellungen().prov_menu});
  std::vector<std::string> fehler;
  alle_paare(".", fehler);
  EXPECT_TRUE(fehler.empty()) << ::testing::PrintToString(fehler);
  const std::string stil = "Tandrel.TCombobox";
  // The themed combo box has its own widget class, which alle_paare does not measure, so its edge
  // is looked up in the style for each state.
  for (const char* zustand : {"readonly", "readonly focus"}) {
    const std::string rand = rufe({"ttk::style", "lookup", stil, "-troughcolor", zustand});
    EXPECT_GE(*kontrast_verhaeltnis(rand, INK), KONTRAST_RAND) << zustand;
  }
}

// Stays in the default palette, where a walk over everything is known to give findings, and
// therefore measures only the named widgets and the VERLAUF list.
TEST_F(KontrastSchalterTest, EigeneZusaetzeBestehenImStandard) {
  starten();
  std::vector<std::string> fehler;
  SchwarmAnsicht& s = app->schwarm_ansicht();
  VerlaufAnsicht& v = app->verlauf_ansicht();
  for (const std::string& w : {s.log_filter, v.suche}) {
    messen(fehler, w + " Rand", cget(w, "-highlightbackground"), hintergrund_um(w), KONTRAST_RAND);
    messen(fehler, w + " Text", cget(w, "-foreground"), cget(w, "-background"), KONTRAST_TEXT);
  }
  for (const std::string& w : {s.export_knopf, s.export_msg, s.filter_hinweis, v.stand}) {
    messen(fehler, w + " Text", cget(w, "-foreground"), cget(w, "-background"), KONTRAST_TEXT);
  }
  messen(fehler, "exportieren unter dem Zeiger", cget(s.export_knopf, "-activeforeground"),
         cget(s.export_knopf, "-activebackground"), KONTRAST_TEXT);
  for (const std::string& tag : tk->rufe_liste({v.liste, "tag", "names"})) {
    const std::string vorn = rufe({v.liste, "tag", "cget", tag, "-foreground"});
    const std::string hinten = rufe({v.liste, "tag", "cget", tag, "-background"});
    // Same rule as in alle_paare: the tag's own background if it has one, else that of the list.
    const std::string grund = hinten.empty() ? cget(v.liste, "-background") : hinten;
    if (!vorn.empty()) messen(fehler, "VERLAUF " + tag, vorn, grund, KONTRAST_TEXT);
    if (!hinten.empty() && tag != "sel")
      messen(fehler, "VERLAUF Fläche " + tag, hinten, cget(v.liste, "-background"), KONTRAST_RAND);
  }
  EXPECT_TRUE(fehler.empty()) << ::testing::PrintToString(fehler);
}

}  // namespace
}  // namespace tandrel::test
