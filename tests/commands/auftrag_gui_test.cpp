// The order row against the HTTPS test server: request, outcomes, early stops
// and the message's clearing.


#include "support/server_fixture.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

class AuftragTest : public ServerClientTest {
 protected:
  void tippen(const std::string& text) {
    rufe({app->fenster().auftrag, "delete", 0, "end"});
    rufe({app->fenster().auftrag, "insert", 0, text});
  }
  std::string meldung() { return cget(app->fenster().send_msg, "-text"); }
  // Presses Return in the entry and waits until the outcome is shown.
  void senden_und_warten() {
    const std::size_t vorher = auftraege_gesamt;
    taste(app->fenster().auftrag, "<Return>");
    ASSERT_TRUE(warte_bis(
        *tk, [&] { return cget(app->fenster().send_btn, "-state") == "normal"; }, 15s));
    ASSERT_EQ(auftraege().size(), vorher + 1) << "Return hat keinen Auftrag gesendet";
  }
  // The requests of the order row; the poller's own run beside them.
  std::vector<Anfrage> auftraege() {
    std::vector<Anfrage> a;
    for (Anfrage& x : server.anfragen()) {
      if (x.pfad == PFAD) a.push_back(std::move(x));
    }
    auftraege_gesamt = a.size();
    return a;
  }
  std::size_t auftraege_gesamt = 0;
  static constexpr const char* PFAD = "/tandrel-api/auftrag";
};

TEST_F(AuftragTest, AnfrageTraegtTextUndKopfzeilen) {
  mit_token();
  server.setze_json("POST", PFAD, R"({"position": 3})");
  starten();
  tippen("  Prüfe [exec x] $y {z} \\ 🙂  ");
  taste(app->fenster().auftrag, "<Return>");
  EXPECT_EQ(meldung(), "sende…");
  EXPECT_EQ(cget(app->fenster().send_msg, "-foreground"), DIM);
  EXPECT_EQ(cget(app->fenster().send_btn, "-state"), "disabled");
  ASSERT_TRUE(warte_bis(
      *tk, [&] { return cget(app->fenster().send_btn, "-state") == "normal"; }, 15s));
  const auto anfragen = auftraege();
  ASSERT_EQ(anfragen.size(), 1u);
  EXPECT_EQ(anfragen[0].body, R"({"text": "Pr\u00fcfe [exec x] $y {z} \\ \ud83d\ude42"})");
  const auto kopf = [&](const char* name) { return anfragen[0].headers.find(name)->second; };
  EXPECT_EQ(kopf("content-type"), "application/json");
  EXPECT_EQ(kopf("x-token"), "tok");
  EXPECT_EQ(kopf("user-agent"), "Tandrel-Client");
}

TEST_F(AuftragTest, AusgaengeMitTextFarbeUndEintrag) {
  struct Fall {
    const char* name;
    Antwort antwort;
    const char* text;
    const char* farbe;
    bool geleert;
  };
  const auto json = [](const char* body) {
    return Antwort{.body = body, .headers = {{"Content-Type", "application/json"}}};
  };
  const Fall faelle[] = {
      {"Platz 3", json(R"({"position": 3})"), "in Queue (Platz 3) ✓", SIGNAL, true},
      {"Platz 0", json(R"({"position": 0})"), "in Queue (Platz 0) ✓", SIGNAL, true},
      {"ohne Platz", json(R"({"ok": true})"), "in Queue (Platz ?) ✓", SIGNAL, true},
      {"Platz als Text", json(R"({"position": "7b"})"), "in Queue (Platz 7b) ✓", SIGNAL, true},
      {"Platz als Liste", json(R"({"position": [1, 2]})"), "in Queue (Platz [1, 2]) ✓", SIGNAL, true},
      {"401", Antwort{.status = 401}, "Schlüssel falsch", ALARM, false},
      {"503", Antwort{.status = 503}, "Fehler 503", ALARM, false},
      {"kein Objekt", json("[1]"), "Antwort ist kein JSON-Objekt", ALARM, false},
  };
  mit_token();
  starten();
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    server.setze("POST", PFAD, f.antwort);
    tippen("Auftrag");
    senden_und_warten();
    EXPECT_EQ(meldung(), f.text);
    EXPECT_EQ(cget(app->fenster().send_msg, "-foreground"), f.farbe);
    EXPECT_EQ(rufe({app->fenster().auftrag, "get"}), f.geleert ? "" : "Auftrag");
  }
}

TEST_F(AuftragTest, AndererFehlerWirdAufDreissigZeichenGekuerzt) {
  mit_token();
  server.setze("POST", PFAD, Antwort{.reset = true});
  starten();
  tippen("Auftrag");
  senden_und_warten();
  EXPECT_FALSE(meldung().empty());
  EXPECT_LE(zeichenzahl(meldung()), 30u);
  EXPECT_EQ(cget(app->fenster().send_msg, "-foreground"), ALARM);
  EXPECT_EQ(rufe({app->fenster().auftrag, "get"}), "Auftrag");
}

TEST_F(AuftragTest, FruehesEndeOhneAnfrage) {
  tk->uhr_anhalten();
  starten();
  tippen("   ");
  app->_senden();
  EXPECT_EQ(meldung(), "leer");
  EXPECT_EQ(cget(app->fenster().send_msg, "-foreground"), FAINT);
  tippen("Auftrag");
  app->_senden();
  EXPECT_EQ(meldung(), "erst Schlüssel speichern");
  EXPECT_EQ(cget(app->fenster().send_msg, "-foreground"), ALARM);
  EXPECT_EQ(cget(app->fenster().send_btn, "-state"), "normal");
  EXPECT_EQ(rufe({app->fenster().auftrag, "get"}), "Auftrag");
  // The early stops set no clearing timer: well past the time an outcome's
  // text stands, theirs is still there.
  tk->vorspulen(10s);
  EXPECT_EQ(meldung(), "erst Schlüssel speichern");
  // Nor do they send anything.
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(auftraege().empty());
}

TEST_F(AuftragTest, MeldungVerschwindetNachVierSekunden) {
  mit_token();
  server.setze_json("POST", PFAD, R"({"position": 1})");
  tk->uhr_anhalten();
  starten();
  tippen("Auftrag");
  senden_und_warten();
  ASSERT_EQ(meldung(), "in Queue (Platz 1) ✓");
  // 4000 ms on the test's clock from the moment the outcome was shown.
  tk->vorspulen(3999ms);
  EXPECT_EQ(meldung(), "in Queue (Platz 1) ✓");
  tk->vorspulen(1ms);
  EXPECT_EQ(meldung(), "");
  EXPECT_EQ(cget(app->fenster().send_msg, "-foreground"), SIGNAL);  // only the text goes
}

TEST_F(AuftragTest, ReturnWaehrendDesSendensSendetNichtNochmal) {
  mit_token();
  // The first answer waits at a gate until the test lets it go.
  server.setze_folge("POST", PFAD,
                     {Antwort{.body = R"({"position": 2})", .headers = {{"Content-Type", "application/json"}},
                              .schranke = "erster"},
                      Antwort{.body = R"({"position": 3})", .headers = {{"Content-Type", "application/json"}}}});
  starten();
  tippen("einmal");
  for (int i = 0; i < 5; ++i) taste(app->fenster().auftrag, "<Return>");
  app->_senden();
  ASSERT_TRUE(warte_bis(*tk, [&] { return !auftraege().empty(); }, 10s));
  EXPECT_EQ(meldung(), "sende…");
  EXPECT_EQ(rufe({app->fenster().auftrag, "get"}), "einmal");
  server.oeffne("erster");
  ASSERT_TRUE(warte_bis(*tk, [&] { return meldung() == "in Queue (Platz 2) ✓"; }, 10s));
  // Once the outcome is shown, the row sends again; this order comes after any
  // that the presses above could have started.
  tippen("danach");
  senden_und_warten();
  EXPECT_EQ(meldung(), "in Queue (Platz 3) ✓");
  std::vector<std::string> bodies;
  for (const Anfrage& a : auftraege()) bodies.push_back(a.body);
  EXPECT_EQ(bodies, (std::vector<std::string>{R"({"text": "einmal"})", R"({"text": "danach"})"}));
}

TEST_F(AuftragTest, AusgangNachDemEndeDerAnwendungBleibtFolgenlos) {
  mit_token();
  server.setze("POST", PFAD,
               Antwort{.body = R"({"position": 2})", .headers = {{"Content-Type", "application/json"}},
                       .schranke = "nie"});  // held until the client hangs up
  starten();
  tippen("spät");
  app->_senden();
  ASSERT_TRUE(warte_bis(*tk, [&] { return auftraege().size() == 1; }, 10s));
  app.reset();
  // The worker's outcome still reaches the UI queue, but finds its owner gone.
  // The application's end waits for its running work, so that outcome is
  // queued by now and this pass handles it.
  tk->verarbeite_ereignisse();
}

}  // namespace
}  // namespace tandrel::test
