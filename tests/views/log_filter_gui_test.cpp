// The live log's filter entry on real widgets: typing filters, lines that
// arrive meanwhile, Escape, and the line the user scrolled to.

#include "support/gui_fixture.hpp"

namespace tandrel::test {
namespace {

class LogFilterAnsichtTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    starten();
    tk->rufe({"update"});
  }
  SchwarmAnsicht& v() { return app->schwarm_ansicht(); }
  // A document whose log holds one entry per text, stamped with its position from erster on.
  void zeige(const std::vector<std::string>& texte, int erster = 0) {
    Json log = Json::array();
    for (std::size_t i = 0; i < texte.size(); ++i) {
      log.push_back({{"ts", std::to_string(erster + static_cast<int>(i))}, {"text", texte[i]}});
    }
    // As the refresh tick does: the view keeps the document, then draws its model.
    Json d{{"phase", "p"}, {"log", std::move(log)}};
    v().dokument_merken(dokument_vorbereiten(d));
    app->_update_schwarm(d);
    tk->rufe({"update"});
  }
  void tippen(const std::string& text) {
    rufe({v().log_filter, "insert", "end", text});
    tk->rufe({"update"});
  }
  std::string inhalt() { return rufe({v().log, "get", "1.0", "end-1c"}); }
  std::string oberste_zeile() { return rufe({v().log, "get", "@0,0 linestart", "@0,0 lineend"}); }
  bool am_ende() { return tk->rufe_liste({v().log, "yview"}).at(1) == "1.0"; }
};

TEST_F(LogFilterAnsichtTest, FiltertBeimTippenOhneRuecksichtAufGrossschreibung) {
  EXPECT_EQ(rufe({"winfo", "class", v().log_filter}), "Entry");
  zeige({"Start", "ÄNDERUNG am Plan", "Macher fertig", "änderung verworfen"});
  tippen("ä");
  EXPECT_EQ(inhalt(), "[1] ÄNDERUNG am Plan\n[3] änderung verworfen");
  tippen("nderung v");
  EXPECT_EQ(inhalt(), "[3] änderung verworfen");
  tippen("x");
  EXPECT_EQ(inhalt(), "");
  rufe({v().log_filter, "delete", 0, "end"});
  tk->rufe({"update"});
  EXPECT_EQ(inhalt(), "[0] Start\n[1] ÄNDERUNG am Plan\n[2] Macher fertig\n[3] änderung verworfen");
}

TEST_F(LogFilterAnsichtTest, ZeilenDieWaehrendDesFiltersKommenGehenNichtVerloren) {
  zeige({"Fehler A", "ok"});
  tippen("fehler");
  EXPECT_EQ(inhalt(), "[0] Fehler A");

  zeige({"Fehler A", "ok", "noch ok", "FEHLER B"});
  EXPECT_EQ(inhalt(), "[0] Fehler A\n[3] FEHLER B");
  EXPECT_TRUE(am_ende());

  // Escape empties the entry, and every line shows again, the new ones too.
  taste(v().log_filter, "<Escape>");
  tk->rufe({"update"});
  EXPECT_EQ(rufe({v().log_filter, "get"}), "");
  EXPECT_EQ(inhalt(), "[0] Fehler A\n[1] ok\n[2] noch ok\n[3] FEHLER B");
  EXPECT_TRUE(am_ende());
}

TEST_F(LogFilterAnsichtTest, DieZeileDieDerNutzerAufgesuchtHatBleibtStehen) {
  std::vector<std::string> texte;
  for (int i = 0; i < 200; ++i) texte.push_back(i % 2 == 0 ? "Runde gerade" : "Runde ungerade");
  zeige(texte);
  tippen("UNGERADE");
  // Left at its end, the filtered log shows its end.
  ASSERT_TRUE(am_ende());
  rufe({v().log, "yview", "20.0"});
  tk->rufe({"update"});
  ASSERT_EQ(oberste_zeile(), "[39] Runde ungerade");

  // New lines arrive, matching and not, and the oldest ones drop out.
  texte.erase(texte.begin(), texte.begin() + 10);
  texte.insert(texte.end(), {"Runde ungerade", "Runde gerade"});
  zeige(texte, 10);
  EXPECT_EQ(oberste_zeile(), "[39] Runde ungerade");

  // Without the filter the same line stands at the top, now among all lines.
  taste(v().log_filter, "<Escape>");
  tk->rufe({"update"});
  EXPECT_EQ(oberste_zeile(), "[39] Runde ungerade");
  EXPECT_EQ(rufe({v().log, "get", "@0,0 linestart -1 lines", "@0,0 linestart -1 lines lineend"}), "[38] Runde gerade");

  // A filter that hides the line shows the next line that still fits.
  tippen("Runde gerade");
  EXPECT_EQ(oberste_zeile(), "[40] Runde gerade");
}

// The log shows its newest 1000 entries; the filter searches all of them.
TEST_F(LogFilterAnsichtTest, FindetAuchTrefferAelterAlsDieGezeigtenZeilen) {
  std::vector<std::string> texte(3000, "ok");
  texte[5] = "Fehler alt";
  texte[2990] = "Fehler neu";
  zeige(texte);
  tippen("fehler");
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(inhalt(), "[5] Fehler alt\n[2990] Fehler neu");

  // A new document is searched whole as well.
  texte.push_back("FEHLER ganz neu");
  zeige(texte);
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(inhalt(), "[5] Fehler alt\n[2990] Fehler neu\n[3000] FEHLER ganz neu");

  // Without the filter the log shows its newest 1000 entries again.
  taste(v().log_filter, "<Escape>");
  tk->rufe({"update"});
  EXPECT_EQ(rufe({v().log, "get", "1.0", "1.0 lineend"}), "[2001] ok");
}

// More matches than the log shows: the newest 1000 show, under a note on how many
// older ones are left out; while a long log is searched, the line beside the filter says so.
TEST_F(LogFilterAnsichtTest, SagtWennMehrGefundenAlsGezeigt) {
  std::vector<std::string> texte;
  for (int i = 0; i < 3000; ++i) texte.push_back(i % 2 == 0 ? "Runde gerade" : "Runde ungerade");
  zeige(texte);
  const auto erste_zeile = [&] { return rufe({v().log, "get", "1.0", "1.0 lineend"}); };
  EXPECT_EQ(cget(v().filter_hinweis, "-text"), "");
  // Typing sets the line at once; the search starts at the next turn of the event loop.
  rufe({v().log_filter, "insert", "end", "ungerade"});
  EXPECT_EQ(cget(v().filter_hinweis, "-text"), "sucht…");
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(cget(v().filter_hinweis, "-text"), "");
  EXPECT_EQ(erste_zeile(), "… 500 ältere Treffer, nur die neuesten 1000 gezeigt");
  EXPECT_EQ(rufe({v().log, "tag", "names", "1.0"}), "hinweis");
  EXPECT_EQ(rufe({v().log, "get", "2.0", "2.0 lineend"}), "[1001] Runde ungerade");
  EXPECT_EQ(rufe({v().log, "count", "-lines", "1.0", "end-1c"}), "1000");
  EXPECT_TRUE(am_ende());

  // The line the user scrolled to stays when the note comes or goes.
  rufe({v().log, "yview", "752.0"});
  tk->rufe({"update"});
  ASSERT_EQ(oberste_zeile(), "[2501] Runde ungerade");
  rufe({v().log_filter, "delete", 0, "end"});
  tk->rufe({"update"});
  EXPECT_EQ(oberste_zeile(), "[2501] Runde ungerade");
  tippen("runde");
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(erste_zeile(), "… 2000 ältere Treffer, nur die neuesten 1000 gezeigt");
  EXPECT_EQ(oberste_zeile(), "[2501] Runde ungerade");

  // A filter with fewer matches, and then none, shows no note.
  rufe({v().log_filter, "delete", 0, "end"});
  tippen("1234] runde");
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(inhalt(), "[1234] Runde gerade");
  tippen("x");
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(inhalt(), "");
  taste(v().log_filter, "<Escape>");
  tk->rufe({"update"});
  EXPECT_EQ(erste_zeile(), "[2000] Runde gerade");
}

}  // namespace
}  // namespace tandrel::test
