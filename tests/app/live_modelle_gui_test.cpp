// The refresh tick with the models that the poller's thread prepared: it
// applies them instead of making its own, and only for the documents it shows.

#include "app/live_modelle.hpp"
#include "support/server_fixture.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

class LiveModelleTickTest : public ServerClientTest {
 protected:
  void tick() {
    if (app->_after_id) tk->abbrechen(*app->_after_id);
    app->_refresh();
  }
  // Puts documents into the snapshot with models prepared from vorlage's documents.
  void setze(const PollSnapshot& dokumente, const PollSnapshot& vorlage) {
    std::shared_ptr<Aufbereitung> aufbereitet = live_modelle_aufbereiten(vorlage);
    auto& modelle = dynamic_cast<LiveModelle&>(*aufbereitet);
    // Marked, so that what shows tells which model was applied.
    if (modelle.autobahn) modelle.autobahn->modell->arbeit_text = "▶ vorbereitet";
    if (modelle.schwarm) modelle.schwarm->modell->mission = "MISSION:  vorbereitet";
    std::lock_guard<std::mutex> sperre(app->zustand->lock);
    PollSnapshot& s = app->zustand->snapshot;
    s.schwarm_data = dokumente.schwarm_data;
    s.ab_data = dokumente.ab_data;
    s.bel_data = dokumente.bel_data;
    s.aufbereitung = std::move(aufbereitet);
  }
  static PollSnapshot dokumente(const char* schwarm, const char* autobahn) {
    PollSnapshot s;
    s.schwarm_data = dokument_vorbereiten(Json::parse(schwarm));
    s.ab_data = dokument_vorbereiten(Json::parse(autobahn));
    return s;
  }
  std::string phase() { return cget(app->autobahn_ansicht().ab_phase, "-text"); }
  std::string mission() { return cget(app->schwarm_ansicht().mission, "-text"); }
};

TEST_F(LiveModelleTickTest, TickWendetDieVorbereitetenModelleAn) {
  starten();
  const PollSnapshot a = dokumente(R"({"mission": "a"})", R"({"working": "a"})");
  setze(a, a);
  tick();
  EXPECT_EQ(phase(), "▶ vorbereitet");
  EXPECT_EQ(mission(), "MISSION:  vorbereitet");

  // The error's end redraws the swarm from the same document; its model was
  // taken, so the tick makes it anew.
  {
    std::lock_guard<std::mutex> sperre(app->zustand->lock);
    app->zustand->snapshot.err = "HTTP 500";
  }
  tick();
  {
    std::lock_guard<std::mutex> sperre(app->zustand->lock);
    app->zustand->snapshot.err.reset();
  }
  tick();
  EXPECT_EQ(mission(), "MISSION:  a");
}

// Models of older documents beside newer ones (the snapshot written by
// someone else than the poller) never replace what the newer ones say.
TEST_F(LiveModelleTickTest, ModelleAndererDokumenteBleibenLiegen) {
  starten();
  const PollSnapshot alt = dokumente(R"({"mission": "alt"})", R"({"working": "alt"})");
  const PollSnapshot neu = dokumente(R"({"mission": "neu"})", R"({"working": "neu"})");
  setze(neu, neu);
  tick();
  setze(neu, alt);
  tick();  // nothing new to draw
  EXPECT_EQ(phase(), "▶ vorbereitet");
  const PollSnapshot neuer = dokumente(R"({"mission": "neuer"})", R"({"working": "neuer"})");
  setze(neuer, neu);
  tick();
  EXPECT_EQ(phase(), "▶ neuer");
  EXPECT_EQ(mission(), "MISSION:  neuer");
}

// The poller itself prepares what its pass brought, before the tick sees it.
TEST_F(LiveModelleTickTest, DerPollerBereitetJedenDurchgangVor) {
  mit_token();
  server.setze_json("GET", "/tandrel-api/status", R"({"phase": "p", "mission": "vom Dienst"})");
  server.setze_json("GET", "/tandrel-api/autobahn", R"({"working": "baut"})");
  server.setze_json("GET", "/tandrel-api/belegschaft", R"({"live": 1})");
  starten();
  std::shared_ptr<Aufbereitung> aufbereitet;
  PollSnapshot kopie;
  ASSERT_TRUE(warte_bis(
      *tk,
      [&] {
        std::lock_guard<std::mutex> sperre(app->zustand->lock);
        kopie = app->zustand->snapshot;
        return kopie.bel_data != nullptr;
      },
      10s));
  const LiveModelle passend = passende_modelle(kopie);
  ASSERT_TRUE(passend.schwarm && passend.autobahn && passend.belegschaft);
  EXPECT_EQ(*passend.autobahn->modell, autobahn_modell(kopie.ab_data->wert));
  tick();
  EXPECT_EQ(phase(), "▶ baut");
  EXPECT_EQ(mission(), "MISSION:  vom Dienst");
  // Taken by the tick, not copied.
  EXPECT_FALSE(passend.autobahn->modell.has_value());
  EXPECT_FALSE(passend.schwarm->modell.has_value());
}

// A good pass with unchanged documents only moves the time of the last good
// pass: the tick leaves the views' texts alone, which Tk would otherwise lay
// out and redraw whole (a pipeline of a thousand turns, two dozen cards).
TEST_F(LiveModelleTickTest, GuterDurchgangOhneAenderungFaerbtNichtsNeu) {
  starten();
  const PollSnapshot a = dokumente(R"({"mission": "a"})", R"({"working": "a"})");
  setze(a, a);
  tick();
  const std::string text = app->autobahn_ansicht().ab_text;
  const std::string karte = app->schwarm_ansicht().cards.at(0).txt;
  for (std::time_t stand : {std::time_t{1700000000}, std::time_t{1700000003}}) {
    rufe({text, "tag", "configure", "body", "-foreground", "#123456"});
    rufe({karte, "configure", "-foreground", "#123456"});
    {
      std::lock_guard<std::mutex> sperre(app->zustand->lock);
      app->zustand->snapshot.stand = stand;
    }
    tick();
    EXPECT_EQ(rufe({text, "tag", "cget", "body", "-foreground"}), "#123456") << stand;
    EXPECT_EQ(cget(karte, "-foreground"), "#123456") << stand;
  }
}

}  // namespace
}  // namespace tandrel::test
