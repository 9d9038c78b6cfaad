// The run export on real widgets: the button and Ctrl+S ask for a file, the
// worker writes it, and the outcome shows beside the buttons.

#include <unistd.h>

#include "support/dateien.hpp"
#include "support/gui_fixture.hpp"
#include "views/lauf_export.hpp"

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;

class SchwarmExportTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    starten();
    v().speicherort = [this](const std::string& vorschlag) -> std::optional<std::string> {
      vorschlaege.push_back(vorschlag);
      return antwort;
    };
  }
  SchwarmAnsicht& v() { return app->schwarm_ansicht(); }
  // Draws the document as the refresh tick does.
  void zeige(const Json& d) {
    {
      std::lock_guard<std::mutex> sperre(app->zustand->lock);
      app->zustand->snapshot.schwarm_data = dokument_vorbereiten(d);
    }
    if (app->_after_id) tk->abbrechen(*app->_after_id);
    app->_refresh();
  }
  void exportieren() {
    rufe({v().export_knopf, "invoke"});
    ASSERT_TRUE(arbeit_abwarten());
  }
  std::string meldung() { return cget(v().export_msg, "-text"); }

  const Json lauf = Json::parse(R"({"phase": "fertig", "lauf": 42, "mission": "Grüße ```code```",
                                    "macher": [{"city": "m1", "text": "ganz"}],
                                    "synthese": {"text": "URTEIL: GO"}})");
  std::vector<std::string> vorschlaege;
  std::optional<std::string> antwort;
};

TEST_F(SchwarmExportTest, KnopfSchreibtMarkdownOderJsonNachEndung) {
  EXPECT_EQ(cget(v().export_knopf, "-text"), "exportieren");
  zeige(lauf);
  antwort = (home.pfad() / "lauf.md").string();
  exportieren();
  ASSERT_EQ(vorschlaege.size(), 1u);
  EXPECT_EQ(vorschlaege[0].rfind("tandrel-lauf-42-", 0), 0u) << vorschlaege[0];
  EXPECT_EQ(datei_inhalt(home.pfad() / "lauf.md"), lauf_markdown(lauf));
  EXPECT_EQ(meldung(), "exportiert: lauf.md ✓");
  EXPECT_EQ(cget(v().export_msg, "-foreground"), TEAL);

  antwort = (home.pfad() / "lauf.JSON").string();
  exportieren();
  EXPECT_EQ(datei_inhalt(home.pfad() / "lauf.JSON"), lauf_json(lauf));
}

TEST_F(SchwarmExportTest, StrgSNurAufSchwarm) {
  zeige(lauf);
  antwort = (home.pfad() / "taste.md").string();
  taste(app->fenster().auftrag, "<Control-Key-s>");
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(vorschlaege.size(), 1u);
  EXPECT_EQ(datei_inhalt(home.pfad() / "taste.md"), lauf_markdown(lauf));

  app->_tab_wechsel("AUTOBAHN");
  taste(app->fenster().auftrag, "<Control-Key-s>");
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(vorschlaege.size(), 1u);
}

TEST_F(SchwarmExportTest, FehlschlagZeigtDenGrundUndVerschwindet) {
  zeige(lauf);
  tk->uhr_anhalten();
  fs::create_directory(home.pfad() / "nur-lesen");
  fs::permissions(home.pfad() / "nur-lesen", fs::perms::owner_read | fs::perms::owner_exec);
  struct Fall {
    fs::path pfad;
    const char* meldung;
    bool braucht_rechtepruefung;
  };
  const Fall faelle[] = {
      {home.pfad() / "fehlt" / "lauf.md", "Export fehlgeschlagen: Ordner nicht gefunden", false},
      {home.pfad() / "nur-lesen" / "lauf.md", "Export fehlgeschlagen: keine Schreibrechte", true},
  };
  for (const Fall& f : faelle) {
    if (f.braucht_rechtepruefung && ::geteuid() == 0) continue;  // root bypasses permission checks
    antwort = f.pfad.string();
    exportieren();
    EXPECT_EQ(meldung(), f.meldung);
    EXPECT_EQ(cget(v().export_msg, "-foreground"), ALARM);
    EXPECT_FALSE(fs::exists(f.pfad));
  }
  tk->vorspulen(std::chrono::milliseconds(4000));
  EXPECT_EQ(meldung(), "");
  fs::permissions(home.pfad() / "nur-lesen", fs::perms::owner_all);
}

TEST_F(SchwarmExportTest, LangerNameWirdGekuerztStattDieUeberschriftZuVerdecken) {
  rufe({"wm", "geometry", ".", "1000x700"});
  zeige(lauf);
  rufe({"update"});
  const std::string name = "bericht-" + std::string(120, 'x') + "-ende.md";
  antwort = (home.pfad() / name).string();
  exportieren();
  rufe({"update"});
  const std::string text = meldung();
  EXPECT_EQ(text.rfind("exportiert: bericht-", 0), 0u) << text;
  EXPECT_NE(text.find("…"), std::string::npos) << text;
  EXPECT_EQ(text.substr(text.size() - std::string(".md ✓").size()), ".md ✓") << text;
  // The label gets the room it asks for, so it neither overlaps nor clips.
  const auto zahl = [this](const std::string& w, const char* was) { return std::stoi(rufe({"winfo", was, w})); };
  EXPECT_LE(zahl(v().export_msg, "reqwidth"), zahl(v().export_msg, "width"));
  EXPECT_LE(zahl(v().synth_head, "x") + zahl(v().synth_head, "width"), zahl(v().export_msg, "x"));
  EXPECT_TRUE(fs::exists(home.pfad() / name));
}

TEST_F(SchwarmExportTest, OhneLaufOderAbgebrochenWirdNichtsGeschrieben) {
  exportieren();
  EXPECT_TRUE(vorschlaege.empty());
  EXPECT_EQ(meldung(), "noch kein Lauf");

  zeige(lauf);
  antwort.reset();
  exportieren();
  EXPECT_EQ(vorschlaege.size(), 1u);
  EXPECT_EQ(meldung(), "noch kein Lauf");
}

}  // namespace
}  // namespace tandrel::test
