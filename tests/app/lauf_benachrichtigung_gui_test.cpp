// A run decided while the user looks elsewhere, in the whole console: the
// desktop notification (sent to a fake service on a private bus), the
// window's urgency hint, the mark on SCHWARM, and the switch that turns the
// notification off and is kept in the preferences file.

#include <filesystem>

#include "files/vorlieben.hpp"
#include "support/falscher_meldungsdienst.hpp"
#include "support/gui_fixture.hpp"
#include "support/x_fenster.hpp"

namespace tandrel::test {
namespace {

Json lauf_dokument(int nummer, const char* synthese, const char* status = "running") {
  return Json{{"lauf", nummer},
              {"status", status},
              {"mission", "Entwirf einen Wochenplan für ein Team aus fünf Leuten mit Schichtdienst"},
              {"synthese", {{"text", synthese}}}};
}

class LaufBenachrichtigungTest : public ClientTest {
 protected:
  explicit LaufBenachrichtigungTest(
      FalscherMeldungsdienst::Verhalten verhalten = FalscherMeldungsdienst::Verhalten::antworten)
      : dienst({verhalten, {"body"}}) {}
  void SetUp() override {
    ClientTest::SetUp();
    konfig.bus_adresse = dienst.adresse();
  }
  void starten_ohne_fokus() {
    starten();
    app->fenster_hat_fokus = [this] { return fokus; };
    // The run under way when the console starts.
    zeige(lauf_dokument(1, ""));
  }
  void zeige(const Json& d) {
    app->_update_schwarm(d);
    tk->rufe({"update"});
  }
  std::string schwarm_text() {
    for (const auto& [name, e] : app->fenster()._nav) {
      if (name == "SCHWARM") return cget(e.lbl, "-text");
    }
    return {};
  }
  bool markiert() { return schwarm_text().find(SCHWARM_MARKE) != std::string::npos; }
  // The focus coming back, as the window's <FocusIn> reports it.
  void fokus_zurueck() {
    fokus = true;
    app->angesehen_pruefen();
    tk->rufe({"update"});
  }

  FalscherMeldungsdienst dienst;
  bool fokus = false;
};

TEST_F(LaufBenachrichtigungTest, ImHintergrundEntschiedenMeldungHinweisUndMarkeBisZumAnsehen) {
  starten_ohne_fokus();
  zeige(lauf_dokument(1, "Der Plan steht.\nURTEIL: GO"));
  ASSERT_TRUE(warte_bis(*tk, [&] { return !dienst.meldungen().empty(); }));
  const EmpfangeneMeldung m = dienst.meldungen().at(0);
  EXPECT_EQ(m.titel, "GO — Entwirf einen Wochenplan für ein Team aus fünf …");
  EXPECT_EQ(m.text, "Lauf 1 · URTEIL: GO");
  EXPECT_EQ(m.dringlichkeit, 1);
  EXPECT_TRUE(fenster_dringlich_gesetzt(*tk, "."));
  EXPECT_TRUE(markiert());

  // The same run drawn again, and a later poll of it: told once.
  zeige(lauf_dokument(1, "Der Plan steht.\nURTEIL: GO"));
  zeige(lauf_dokument(1, "Der Plan steht, besser.\nURTEIL: GO", "done"));
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(dienst.meldungen().size(), 1u);

  fokus_zurueck();
  EXPECT_FALSE(fenster_dringlich_gesetzt(*tk, "."));
  EXPECT_FALSE(markiert()) << "SCHWARM is the tab shown";
  EXPECT_EQ(schwarm_text(), "  SCHWARM");

  // The next run fails: told as failed, with critical urgency.
  fokus = false;
  zeige(lauf_dokument(2, "", "failed"));
  ASSERT_TRUE(warte_bis(*tk, [&] { return dienst.meldungen().size() == 2; }));
  EXPECT_EQ(dienst.meldungen()[1].titel.rfind("FEHLGESCHLAGEN — ", 0), 0u) << dienst.meldungen()[1].titel;
  EXPECT_EQ(dienst.meldungen()[1].dringlichkeit, 2);
}

TEST_F(LaufBenachrichtigungTest, MitFokusNurDieMarkeWennEinAndererTabZuSehenIst) {
  starten_ohne_fokus();
  fokus = true;
  zeige(lauf_dokument(1, "URTEIL: NACHBESSERN"));
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_FALSE(markiert()) << "seen as it happened";

  app->_tab_wechsel("AUTOBAHN");
  zeige(lauf_dokument(2, "URTEIL: GO"));
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(dienst.meldungen().empty());
  EXPECT_FALSE(fenster_dringlich_gesetzt(*tk, "."));
  EXPECT_TRUE(markiert());
  app->_tab_wechsel("SCHWARM");
  EXPECT_FALSE(markiert());
}

TEST_F(LaufBenachrichtigungTest, BeimStartEntschiedenerLaufBleibtStill) {
  starten();
  app->fenster_hat_fokus = [this] { return fokus; };
  zeige(lauf_dokument(7, "URTEIL: GO", "done"));
  zeige(lauf_dokument(7, "URTEIL: GO", "done"));
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(dienst.meldungen().empty());
  EXPECT_FALSE(markiert());
  EXPECT_FALSE(fenster_dringlich_gesetzt(*tk, "."));
}

TEST_F(LaufBenachrichtigungTest, SchalterAusGiltSofortUndWirdGespeichert) {
  starten_ohne_fokus();
  app->_einstellungen();
  tk->rufe({"update"});
  Einstellungen& e = app->einstellungen();
  EXPECT_EQ(rufe({"set", e.benachrichtigungen_var}), "1");
  rufe({e.benachrichtigungen_knopf, "invoke"});
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_FALSE(vorlieben_laden(vorlieben_pfad(home.pfad())).benachrichtigungen);
  EXPECT_EQ(cget(e.vorlieben_msg, "-text"), "");

  zeige(lauf_dokument(1, "URTEIL: GO"));
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(dienst.meldungen().empty());
  EXPECT_FALSE(fenster_dringlich_gesetzt(*tk, ".")) << "the switch covers the hint too";
  EXPECT_TRUE(markiert()) << "the mark inside the window stays";

}

TEST_F(LaufBenachrichtigungTest, GespeicherterSchalterGiltAbDemStart) {
  ASSERT_TRUE(vorlieben_speichern(vorlieben_pfad(home.pfad()), Vorlieben{false}));
  starten_ohne_fokus();
  EXPECT_FALSE(app->benachrichtigungen());
  app->_einstellungen();
  tk->rufe({"update"});
  EXPECT_EQ(rufe({"set", app->einstellungen().benachrichtigungen_var}), "0");
  zeige(lauf_dokument(1, "URTEIL: GO"));
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(dienst.meldungen().empty());
}

TEST_F(LaufBenachrichtigungTest, NichtGespeicherterSchalterSagtEsUndGiltBisZumEnde) {
  starten_ohne_fokus();
  // A folder where the file belongs: no write can replace it.
  std::filesystem::create_directory(vorlieben_pfad(home.pfad()));
  app->_einstellungen();
  tk->rufe({"update"});
  Einstellungen& e = app->einstellungen();
  rufe({e.benachrichtigungen_knopf, "invoke"});
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(cget(e.vorlieben_msg, "-text"), "Einstellung nicht gespeichert: gilt nur bis zum Beenden");
  tk->rufe({"update"});
  EXPECT_LE(std::stoi(rufe({"winfo", "y", e.vorlieben_msg})) + std::stoi(rufe({"winfo", "height", e.vorlieben_msg})),
            std::stoi(rufe({"winfo", "height", *e._win})))
      << "the message is inside the window, not cut off below it";
  EXPECT_FALSE(app->benachrichtigungen());
  zeige(lauf_dokument(1, "URTEIL: GO"));
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(dienst.meldungen().empty());

  // Switched on again: still not saved, still said.
  rufe({e.benachrichtigungen_knopf, "invoke"});
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(cget(e.vorlieben_msg, "-text"), "Einstellung nicht gespeichert: gilt nur bis zum Beenden");
  zeige(lauf_dokument(2, "URTEIL: GO"));
  ASSERT_TRUE(warte_bis(*tk, [&] { return dienst.meldungen().size() == 1; }));
}

}  // namespace
}  // namespace tandrel::test

namespace tandrel::test {
namespace {

TEST_F(LaufBenachrichtigungTest, FokusNachDemEndeDerInstanzBleibtFolgenlos) {
  starten_ohne_fokus();
  zeige(lauf_dokument(1, "URTEIL: GO"));
  ASSERT_TRUE(arbeit_abwarten());
  app.reset();
  // The main window stays with the test; its focus binding must not reach the ended instance.
  rufe({"event", "generate", ".", "<FocusIn>", "-detail", "NotifyAncestor"});
  tk->rufe({"update"});
}

}  // namespace
}  // namespace tandrel::test

namespace tandrel::test {
namespace {

// A server that takes each notification and never answers it.
class MeldungOhneAntwortTest : public LaufBenachrichtigungTest {
 protected:
  MeldungOhneAntwortTest() : LaufBenachrichtigungTest(FalscherMeldungsdienst::Verhalten::notify_schweigen) {}
  void SetUp() override {
    LaufBenachrichtigungTest::SetUp();
    konfig.meldung_frist = std::chrono::milliseconds(200);
  }
};

TEST_F(MeldungOhneAntwortTest, WaehrendEineUnterwegsIstWartenDieNeuestenInDerReihe) {
  starten_ohne_fokus();
  // Run 2's notification stays in flight while six more runs are decided; of
  // those the four newest wait their turn.
  for (int lauf = 2; lauf <= 8; ++lauf) zeige(lauf_dokument(lauf, "URTEIL: GO"));
  ASSERT_TRUE(warte_bis(*tk, [&] { return dienst.meldungen().size() >= 5; })) << dienst.meldungen().size();
  ASSERT_TRUE(arbeit_abwarten());
  std::vector<std::string> texte;
  for (const EmpfangeneMeldung& m : dienst.meldungen()) texte.push_back(m.text);
  EXPECT_EQ(texte, (std::vector<std::string>{"Lauf 2 · URTEIL: GO", "Lauf 5 · URTEIL: GO", "Lauf 6 · URTEIL: GO",
                                             "Lauf 7 · URTEIL: GO", "Lauf 8 · URTEIL: GO"}));

  // The queue worked through, the next run goes out at once again.
  zeige(lauf_dokument(9, "URTEIL: NACHBESSERN"));
  ASSERT_TRUE(warte_bis(*tk, [&] { return dienst.meldungen().size() == 6; }));
  EXPECT_EQ(dienst.meldungen()[5].text, "Lauf 9 · URTEIL: NACHBESSERN");
}

TEST_F(MeldungOhneAntwortTest, AusgeschaltetVerfaelltDieReihe) {
  starten_ohne_fokus();
  zeige(lauf_dokument(2, "URTEIL: GO"));
  zeige(lauf_dokument(3, "URTEIL: GO"));
  ASSERT_TRUE(dienst.warte_auf(1));
  app->benachrichtigungen_setzen(false);
  ASSERT_TRUE(arbeit_abwarten());
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(dienst.meldungen().size(), 1u) << "run 3 waited, and the switch went off meanwhile";
}

}  // namespace
}  // namespace tandrel::test
