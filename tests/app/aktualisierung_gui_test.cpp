// The refresh cycle on a real window: status line, hand-over to the views,
// failures, and the stop.

#include "support/server_fixture.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

class RefreshTest : public ServerClientTest {
 protected:
  void starten_und_beobachten() {
    starten();
    app->aktualisiere_schwarm = [this](const Json& d) { schwarm.push_back(d); };
    app->aktualisiere_autobahn = [this](const Json& d) { autobahn.push_back(d); };
    app->aktualisiere_belegschaft = [this](const Json& d, const Json& m) { belegschaft.push_back({d, m}); };
  }
  void setze(const char* schwarm_json, const char* ab_json, const char* bel_json,
             std::optional<std::string> err = std::nullopt) {
    std::lock_guard<std::mutex> sperre(app->zustand->lock);
    PollSnapshot& s = app->zustand->snapshot;
    if (schwarm_json) s.schwarm_data = dokument_vorbereiten(Json::parse(schwarm_json));
    if (ab_json) s.ab_data = dokument_vorbereiten(Json::parse(ab_json));
    if (bel_json) s.bel_data = dokument_vorbereiten(Json::parse(bel_json));
    s.err = std::move(err);
  }
  // Runs a tick now instead of waiting for the timer.
  void tick() {
    if (app->_after_id) tk->abbrechen(*app->_after_id);
    app->_refresh();
  }
  std::string status_text() { return cget(app->fenster().status, "-text"); }

  std::vector<Json> schwarm, autobahn;
  std::vector<std::pair<Json, Json>> belegschaft;
};

TEST_F(RefreshTest, OhneTokenBleibtAllesStill) {
  starten_und_beobachten();
  tick();
  EXPECT_EQ(status_text(), STATUS_SCHLUESSEL_FEHLT);
  EXPECT_TRUE(schwarm.empty() && autobahn.empty() && belegschaft.empty());
  EXPECT_TRUE(app->_after_id.has_value());
  // The end of the console waits for the poller's thread, so every pass it
  // made is over before the server is asked.
  app.reset();
  EXPECT_TRUE(server.anfragen().empty());
}

// The first pass leaves the start to building and mapping the window: it
// begins once the event loop has shown the window, not in the constructor.
TEST_F(RefreshTest, ErsterDurchgangWartetAufDasFenster) {
  mit_token();
  server.setze_json("GET", "/tandrel-api/status", R"({"phase": "p"})");
  app = std::make_unique<TandrelClient>(*tk, konfig);
  EXPECT_FALSE(app->poller_frei());
  tk->rufe({"update", "idletasks"});
  EXPECT_EQ(tk->rufe({"winfo", "ismapped", "."}), "1");
  EXPECT_TRUE(app->poller_frei());
  EXPECT_TRUE(server.warte_auf_anfragen(1, 5s));
}

TEST_F(RefreshTest, ErsterDurchgangErreichtAlleDreiAnsichten) {
  mit_token();
  server.setze_json("GET", "/tandrel-api/status", R"({"phase": "p", "macher": [{"model": "m"}]})");
  server.setze_json("GET", "/tandrel-api/autobahn", R"({"lauf": 3})");
  server.setze_json("GET", "/tandrel-api/belegschaft", R"({"modelle": []})");
  starten_und_beobachten();
  ASSERT_TRUE(warte_bis(
      *tk,
      [&] {
        std::lock_guard<std::mutex> sperre(app->zustand->lock);
        return app->zustand->snapshot.bel_data != nullptr;
      },
      10s));
  tick();
  ASSERT_EQ(schwarm.size(), 1u);
  EXPECT_EQ(schwarm[0]["phase"], "p");
  ASSERT_EQ(autobahn.size(), 1u);
  ASSERT_EQ(belegschaft.size(), 1u);
  EXPECT_EQ(belegschaft[0].second, Json::parse(R"([{"model": "m"}])"));

  tick();  // same documents: nothing is drawn again
  EXPECT_EQ(schwarm.size() + autobahn.size() + belegschaft.size(), 3u);
}

TEST_F(RefreshTest, OfflineZustandUndSeinEnde) {
  starten_und_beobachten();
  setze(R"({"phase": "a"})", nullptr, nullptr);
  tick();
  ASSERT_EQ(schwarm.size(), 1u);

  setze(R"({"phase": "b"})", nullptr, nullptr, "HTTP 500");
  tick();
  EXPECT_EQ(status_text(), "offline — HTTP 500");
  EXPECT_EQ(cget(app->fenster().status, "-foreground"), ALARM);
  EXPECT_EQ(schwarm.size(), 1u);

  // The same error again leaves the status line alone.
  tk->konfiguriere(app->fenster().status, {"-text", "markiert"});
  tick();
  EXPECT_EQ(status_text(), "markiert");

  setze(nullptr, nullptr, nullptr);
  tick();
  ASSERT_EQ(schwarm.size(), 2u);
  EXPECT_EQ(schwarm[1]["phase"], "b");
}

TEST_F(RefreshTest, MacherAenderungZeichnetNurDieBelegschaft) {
  starten_und_beobachten();
  setze(R"({"macher": [{"model": "a"}]})", nullptr, R"({"modelle": [1]})", "HTTP 502");
  tick();
  EXPECT_EQ(belegschaft.size(), 1u);
  setze(R"({"macher": [{"model": "b"}]})", nullptr, nullptr, "HTTP 502");
  tick();
  ASSERT_EQ(belegschaft.size(), 2u);
  EXPECT_EQ(belegschaft[1].second, Json::parse(R"([{"model": "b"}])"));
  EXPECT_TRUE(schwarm.empty());
}

TEST_F(RefreshTest, FehlerEinerAnsichtHaeltDenTaktNichtAn) {
  starten_und_beobachten();
  app->aktualisiere_autobahn = [](const Json&) -> void { throw std::runtime_error("kaputt"); };
  testing::internal::CaptureStderr();
  setze(R"({"phase": "a"})", R"({"lauf": 1})", R"({"b": 1})");
  tick();
  setze(R"({"phase": "b"})", R"({"lauf": 2})", R"({"b": 2})");
  tick();
  std::string fehler = testing::internal::GetCapturedStderr();
  EXPECT_EQ(schwarm.size(), 2u);
  EXPECT_EQ(belegschaft.size(), 2u);
  EXPECT_TRUE(app->_after_id.has_value());
  EXPECT_EQ(fehler, "Aktualisierung fehlgeschlagen, AUTOBAHN: kaputt\n");
}

// Large documents make the views' updates long; the tick then leaves the
// later views for later turns of the event loop, and a tick that comes while
// an earlier one still has views to update finishes that one first.
TEST_F(RefreshTest, LangeAktualisierungenTeilenSichAufRundenDerEreignisschleifeAuf) {
  konfig.tick_anteil = 0ms;
  starten_und_beobachten();
  setze(R"({"phase": "a"})", R"({"lauf": 1})", R"({"b": 1})");
  tick();
  EXPECT_EQ(schwarm.size(), 1u);
  EXPECT_TRUE(autobahn.empty());
  EXPECT_TRUE(belegschaft.empty());
  ASSERT_TRUE(warte_bis(
      *tk, [&] { return !belegschaft.empty(); }, 5s));
  EXPECT_EQ(autobahn.size(), 1u);
  // Once the last view has its document, the next tick is armed.
  EXPECT_TRUE(app->_after_id.has_value());

  setze(R"({"phase": "b"})", R"({"lauf": 2})", R"({"b": 2})");
  tick();
  setze(R"({"phase": "c"})", R"({"lauf": 3})", R"({"b": 3})");
  tick();
  ASSERT_TRUE(warte_bis(
      *tk, [&] { return belegschaft.size() == 3u; }, 5s));
  std::vector<Json> laeufe;
  for (const Json& d : autobahn) laeufe.push_back(d["lauf"]);
  EXPECT_EQ(laeufe, (std::vector<Json>{1, 2, 3}));
  EXPECT_EQ(belegschaft[1].first["b"], 2);
  EXPECT_EQ(belegschaft[2].first["b"], 3);
}

// A view whose last update took longer than the tick's share gets a turn of
// its own, even when the updates before it in the tick were short.
TEST_F(RefreshTest, EineLangeAktualisierungBekommtEineEigeneRunde) {
  konfig.tick_anteil = 5ms;
  starten_und_beobachten();
  app->aktualisiere_belegschaft = [this](const Json& d, const Json& m) {
    // The first update is the long one that the tick remembers.
    if (belegschaft.empty()) std::this_thread::sleep_for(20ms);
    belegschaft.push_back({d, m});
  };
  setze(R"({"phase": "a"})", R"({"lauf": 1})", R"({"b": 1})");
  tick();
  ASSERT_TRUE(warte_bis(
      *tk, [&] { return belegschaft.size() == 1u; }, 5s));

  setze(R"({"phase": "b"})", R"({"lauf": 2})", R"({"b": 2})");
  tick();
  EXPECT_EQ(belegschaft.size(), 1u);
  ASSERT_TRUE(warte_bis(
      *tk, [&] { return belegschaft.size() == 2u; }, 5s));
  EXPECT_EQ(autobahn.size(), 2u);
  EXPECT_EQ(belegschaft[1].first["b"], 2);
}

TEST_F(RefreshTest, SchliessenBeendetDenTakt) {
  tk->uhr_anhalten();
  starten_und_beobachten();
  int ticks = 0;
  app->aktualisiere_schwarm = [&](const Json&) { ++ticks; };
  setze(R"({"phase": "a"})", nullptr, nullptr);
  app->on_close();
  EXPECT_FALSE(app->_after_id.has_value());
  // Well past the time a tick was due, none has come.
  tk->vorspulen(10s);
  EXPECT_EQ(ticks, 0);

  // A tick that still runs after the stop does not re-arm.
  app->_refresh();
  EXPECT_EQ(ticks, 1);
  EXPECT_FALSE(app->_after_id.has_value());
}

TEST_F(RefreshTest, StatuszeileKehrtNachOfflineZurueck) {
  // The real views draw here: the swarm line replaces the offline text as soon
  // as the error clears, even though the document did not change.
  starten();
  setze(R"({"phase": "plan", "lauf": 4, "status": "running"})", nullptr, nullptr);
  tick();
  EXPECT_EQ(status_text(), "● plan · Lauf 4");
  setze(nullptr, nullptr, nullptr, "keine Verbindung zum Dienst");
  tick();
  EXPECT_EQ(status_text(), "offline — keine Verbindung zum Dienst");
  EXPECT_EQ(cget(app->fenster().status, "-foreground"), ALARM);
  setze(nullptr, nullptr, nullptr);
  tick();
  EXPECT_EQ(status_text(), "● plan · Lauf 4");
  EXPECT_EQ(cget(app->fenster().status, "-foreground"), SIGNAL);
}

}  // namespace
}  // namespace tandrel::test
