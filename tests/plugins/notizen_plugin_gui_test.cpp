// The shipped notes plug-in, loaded from the project's own module folder:
// its tab, its text kept through the store, and the mission line it fetches.

#include "plugins/plugin_speicher.hpp"
#include "support/server_fixture.hpp"
#include "ui/aussehen.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

class NotizenPluginTest : public ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    konfig.ressourcen = TANDREL_QUELLORDNER;
  }
  // A new run of the program: a new interpreter, the same home folder.
  void neu_starten() {
    app.reset();
    tk.reset();
    tk = tk::TkLayer::starten("tandreltest");
    starten();
  }
  std::string rahmen() { return app->fenster()._tab_frames.at("NOTIZEN"); }
  std::string text_feld() { return rahmen() + ".feld.text"; }
  std::string lage() { return cget(rahmen() + ".kopf.lage", "-text"); }
  std::string meldung() { return cget(rahmen() + ".meldung", "-text"); }
  // The plug-in's pause after the last key stroke before it stores.
  void speicher_pause(const char* ms) { rufe({"set", "::tandrel_plugin_notizen::SPEICHERN_NACH_MS", ms}); }
};

TEST_F(NotizenPluginTest, TextBleibtUeberEinenNeustartErhalten) {
  starten();
  ASSERT_EQ(app->_tab_namen.back(), "NOTIZEN");
  speicher_pause("1");
  rufe({text_feld(), "insert", "end", "Prüfen: [exec rm] $HOME 🙂"});
  ASSERT_TRUE(warte_bis(*tk, [&] { return meldung() == "gespeichert ✓"; }));
  EXPECT_EQ(cget(rahmen() + ".meldung", "-foreground"), SIGNAL);

  neu_starten();
  EXPECT_EQ(rufe({text_feld(), "get", "1.0", "end-1c"}), "Prüfen: [exec rm] $HOME 🙂");
  EXPECT_EQ(meldung(), "Notizen werden beim Tippen gespeichert.");
}

// Closing the console within the save delay still keeps the last edit, whether the
// event loop has reported the change yet or not.
TEST_F(NotizenPluginTest, LetzteAenderungUeberlebtDasSchliessen) {
  for (const bool gemeldet : {false, true}) {
    SCOPED_TRACE(gemeldet ? "save waiting for its delay" : "change not yet reported");
    neu_starten();
    // The save must still be waiting when the console closes, however slowly this runs.
    speicher_pause("3600000");
    const std::string text = std::string("Zuletzt getippt ") + (gemeldet ? "b" : "a");
    rufe({text_feld(), "delete", "1.0", "end"});
    rufe({text_feld(), "insert", "end", text});
    if (gemeldet) {
      ASSERT_TRUE(warte_bis(*tk, [&] { return meldung() == "…"; }));
      ASSERT_NE(rufe({"set", "::tandrel_plugin_notizen::speichern_id"}), "");
    }
    app->on_close();
    EXPECT_EQ(plugin_laden(konfig.home, "notizen.text"), std::optional<Json>(text));
  }
}

TEST_F(NotizenPluginTest, SpeicherFehlerWirdGezeigt) {
  std::filesystem::create_directory(plugin_speicher_pfad(konfig.home));
  starten();
  speicher_pause("1");
  rufe({text_feld(), "insert", "end", "x"});
  ASSERT_TRUE(warte_bis(*tk, [&] { return meldung().rfind("nicht gespeichert: ", 0) == 0; }));
  EXPECT_EQ(cget(rahmen() + ".meldung", "-foreground"), ALARM);
}

TEST_F(NotizenPluginTest, LageAusDemStatus) {
  mit_token();
  server.setze_json("GET", "/tandrel-api/status", R"({"mission": "Baue [x] {y}", "queue_offen": 2})");
  starten();
  ASSERT_TRUE(warte_bis(*tk, [&] { return lage() == "MISSION:  Baue [x] {y} · 2 in Queue"; })) << lage();

  server.setze("GET", "/tandrel-api/status", Antwort{.status = 401});
  neu_starten();
  ASSERT_TRUE(warte_bis(*tk, [&] { return lage() == "Lage nicht abrufbar: HTTP 401"; })) << lage();
  EXPECT_EQ(cget(rahmen() + ".kopf.lage", "-foreground"), ALARM);
}

// A first start without a key: the mission line says what is missing instead
// of reporting a failure, nothing is sent, and the mission follows the key.
TEST_F(NotizenPluginTest, OhneSchluesselEinHinweisDannDieLage) {
  server.setze_json("GET", "/tandrel-api/status", R"({"mission": "M"})");
  starten();
  // Asks again at once rather than after its pause, so the test need not wait.
  rufe({"set", "::tandrel_plugin_notizen::OHNE_SCHLUESSEL_TAKT_MS", "1"});
  ASSERT_TRUE(warte_bis(*tk, [&] { return lage() == "Lage erscheint, sobald oben ein Schlüssel gespeichert ist."; }))
      << lage();
  EXPECT_EQ(cget(rahmen() + ".kopf.lage", "-foreground"), DIM);
  EXPECT_TRUE(server.anfragen().empty());

  rufe({app->fenster().tok_entry, "insert", 0, "tok"});
  app->_token_speichern();
  ASSERT_TRUE(warte_bis(*tk, [&] { return lage() == "MISSION:  M"; })) << lage();
  EXPECT_EQ(cget(rahmen() + ".kopf.lage", "-foreground"), DIM);
}

}  // namespace
}  // namespace tandrel::test
