// What the console says while its data are not current: the banner above every
// tab with the whole failure, the marks on the live views, the refused key at
// the key row, and the empty tabs before the first answer.

#include <ctime>

#include "support/server_fixture.hpp"
#include "support/test_server.hpp"
#include "text/ortszeit.hpp"
#include "ui/leer_hinweis.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* ABGELEHNT = "Schlüssel abgelehnt — bitte neu eintragen";

class StandBannerTest : public ServerClientTest {
 protected:
  // Puts a pass's outcome into the snapshot, as the poller would; without a
  // token the poller itself stores nothing.
  void setze(std::optional<std::string> err, std::optional<std::time_t> stand = std::nullopt,
             const char* schwarm_json = nullptr) {
    std::lock_guard<std::mutex> sperre(app->zustand->lock);
    PollSnapshot& s = app->zustand->snapshot;
    if (schwarm_json) s.schwarm_data = dokument_vorbereiten(Json::parse(schwarm_json));
    s.err = std::move(err);
    s.stand = stand;
  }
  void tick() {
    if (app->_after_id) tk->abbrechen(*app->_after_id);
    app->_refresh();
    tk->rufe({"update", "idletasks"});
  }
  bool gezeigt(const std::string& w) { return tk->rufe({"winfo", "ismapped", w}) == "1"; }
  std::string banner_text() { return cget(app->fenster().banner, "-text"); }
  int zahl(const tk::Woerter& w) { return std::stoi(tk->rufe(w)); }
  std::string tok_msg() { return cget(app->fenster().tok_msg, "-text"); }
};

// A failure longer than the narrowest window is wide: the banner keeps all of
// it and grows to as many lines as it needs, within the content side.
TEST_F(StandBannerTest, ZeigtDenGanzenFehlerUmbrochenUndGehtMitDemNaechstenGutenDurchgang) {
  starten();
  tk->rufe({"wm", "geometry", ".", "820x600"});
  tk->rufe({"update"});
  EXPECT_FALSE(gezeigt(app->fenster().banner));

  const std::time_t stand = 1700000000;
  std::string lang = "Netzwerkfehler:";
  for (int i = 0; i < 12; ++i) lang += " Verbindung zum Dienst wurde unterwegs getrennt";
  setze(lang, stand, R"({"phase": "läuft", "macher": [{"city": "m", "status": "arbeitet"}]})");
  tick();
  ASSERT_TRUE(gezeigt(app->fenster().banner));
  const std::string uhrzeit = ortszeit_text(stand, "%H:%M:%S");
  EXPECT_EQ(banner_text(), "Keine aktuellen Daten: " + lang + " — Stand " + uhrzeit);
  EXPECT_EQ(cget(app->fenster().banner, "-foreground"), ALARM);
  // Within the window, and several lines tall instead of cut at its edge.
  const int breite = zahl({"winfo", "width", app->fenster().banner});
  const int zeile = zahl({"font", "metrics", cget(app->fenster().banner, "-font"), "-linespace"});
  EXPECT_LE(zahl({"winfo", "rootx", app->fenster().banner}) + breite,
            zahl({"winfo", "rootx", "."}) + zahl({"winfo", "width", "."}));
  EXPECT_GT(zahl({"winfo", "reqheight", app->fenster().banner}), 3 * zeile);
  EXPECT_GT(std::stoi(cget(app->fenster().banner, "-wraplength")), 0);
  EXPECT_LE(std::stoi(cget(app->fenster().banner, "-wraplength")), breite);
  // The sidebar keeps its short line.
  EXPECT_EQ(cget(app->fenster().status, "-text").rfind("offline — ", 0), 0u);

  // Above every tab, not only SCHWARM.
  app->_tab_wechsel("CHAT");
  tk->rufe({"update", "idletasks"});
  EXPECT_TRUE(gezeigt(app->fenster().banner));

  setze(std::nullopt, stand + 3);
  tick();
  EXPECT_FALSE(gezeigt(app->fenster().banner));
}

TEST_F(StandBannerTest, OhneGutenDurchgangFehltDerStand) {
  starten();
  setze("HTTP 500");
  tick();
  EXPECT_EQ(banner_text(), "Keine aktuellen Daten: HTTP 500");
  EXPECT_EQ(cget(app->fenster().stand, "-text"), "");
}

// The last data stay on screen, marked: the cards' words dimmed and the time
// beside the tab title; a good pass takes the marks back.
TEST_F(StandBannerTest, LiveAnsichtenSindAlsNichtAktuellMarkiert) {
  starten();
  setze(std::nullopt, 1700000000, R"({"phase": "läuft", "macher": [{"city": "m", "status": "arbeitet"}]})");
  tick();
  SchwarmAnsicht& s = app->schwarm_ansicht();
  ASSERT_EQ(s.cards.size(), 1u);
  const std::string titel_farbe = cget(s.cards[0].titel, "-foreground");
  EXPECT_NE(titel_farbe, DIM);
  EXPECT_EQ(cget(s.cards[0].txt, "-foreground"), BONE);
  EXPECT_EQ(cget(app->fenster().stand, "-text"), "");

  setze("Verbindung abgebrochen", 1700000000);
  tick();
  EXPECT_EQ(cget(app->fenster().stand, "-text"), "Stand " + ortszeit_text(1700000000, "%H:%M:%S"));
  EXPECT_TRUE(gezeigt(app->fenster().stand));
  EXPECT_EQ(cget(s.cards[0].titel, "-foreground"), DIM);
  EXPECT_EQ(cget(s.cards[0].txt, "-foreground"), DIM);
  // Nothing is blanked.
  EXPECT_NE(cget(s.cards[0].city, "-text").find("arbeitet"), std::string::npos);

  setze(std::nullopt, 1700000005);
  tick();
  EXPECT_EQ(cget(app->fenster().stand, "-text"), "");
  EXPECT_EQ(cget(s.cards[0].titel, "-foreground"), titel_farbe);
  EXPECT_EQ(cget(s.cards[0].txt, "-foreground"), BONE);
}

// Against the loopback server: a status failure and a dropped connection show
// in the banner as the poller words them, and the next good answer clears it.
TEST_F(StandBannerTest, FehlerDesDienstesUndSeinEnde) {
  mit_token();
  // Every document fails alike: the last failure of a pass is the one shown.
  const auto alle = [&](const Antwort& a) {
    for (const char* pfad : {"/tandrel-api/status", "/tandrel-api/autobahn", "/tandrel-api/belegschaft"}) {
      server.setze("GET", pfad, a);
    }
  };
  alle(Antwort{.status = 500});
  starten();
  ASSERT_TRUE(warte_bis(*tk, [&] {
    tick();
    return banner_text() == "Keine aktuellen Daten: HTTP 500";
  }));

  alle(Antwort{.reset = true});
  ASSERT_TRUE(warte_bis(*tk, [&] {
    tick();
    return banner_text() == "Keine aktuellen Daten: Verbindung abgebrochen";
  }));

  server.setze_json("GET", "/tandrel-api/status", R"({"phase": "p"})");
  server.setze_json("GET", "/tandrel-api/autobahn", R"({"lauf": 1})");
  server.setze_json("GET", "/tandrel-api/belegschaft", R"({"modelle": []})");
  ASSERT_TRUE(warte_bis(*tk, [&] {
    tick();
    return !gezeigt(app->fenster().banner);
  }));
  EXPECT_EQ(cget(app->fenster().stand, "-text"), "");
}

TEST_F(StandBannerTest, AbgelehnterSchluesselBeimAbrufSagtEsAmFeldUndHoltDenFokus) {
  mit_token();
  server.setze("GET", "/tandrel-api/status", Antwort{.status = 401});
  starten();
  tk->rufe({"focus", "-force", app->fenster().auftrag});
  ASSERT_TRUE(warte_bis(*tk, [&] {
    tick();
    return tok_msg() == ABGELEHNT;
  }));
  EXPECT_EQ(cget(app->fenster().tok_msg, "-foreground"), ALARM);
  EXPECT_TRUE(warte_bis(*tk, [&] { return tk->rufe({"focus"}) == app->fenster().tok_entry; }));

  // Accepted again: the note goes.
  server.setze_json("GET", "/tandrel-api/status", R"({"phase": "p"})");
  server.setze_json("GET", "/tandrel-api/autobahn", R"({"lauf": 1})");
  server.setze_json("GET", "/tandrel-api/belegschaft", R"({"modelle": []})");
  ASSERT_TRUE(warte_bis(*tk, [&] {
    tick();
    return tok_msg().empty();
  }));
}

TEST_F(StandBannerTest, AbgelehnterSchluesselBeiEinerAktion) {
  mit_token();
  starten();
  struct Fall {
    const char* pfad;
    std::function<void()> ausloesen;
  };
  const Fall faelle[] = {
      {"/tandrel-api/auftrag",
       [this] {
         tk->rufe({app->fenster().auftrag, "insert", 0, "bau was"});
         app->_senden();
       }},
      {"/tandrel-api/chat",
       [this] {
         tk->rufe({app->chat_ansicht()._chat_entry, "insert", 0, "hallo"});
         app->chat_ansicht()._chat_senden();
       }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.pfad);
    tk->konfiguriere(app->fenster().tok_msg, {"-text", ""});
    tk->rufe({"focus", "-force", "."});
    server.setze("POST", f.pfad, Antwort{.status = 401});
    f.ausloesen();
    ASSERT_TRUE(arbeit_abwarten());
    EXPECT_EQ(tok_msg(), ABGELEHNT);
    EXPECT_TRUE(warte_bis(*tk, [&] { return tk->rufe({"focus"}) == app->fenster().tok_entry; }));
  }
}

// Before the first answer every live tab says that it has nothing yet, and
// stops saying so once it has something to show.
TEST_F(StandBannerTest, LeereReiterSagenEs) {
  starten();
  tk->rufe({"update", "idletasks"});
  struct Fall {
    const char* tab;
    std::string hinweis;
    const char* text;
  };
  const Fall faelle[] = {
      {"SCHWARM", app->schwarm_ansicht().leer_hinweis(), LEER_SCHWARM},
      {"AUTOBAHN", app->autobahn_ansicht().leer_hinweis(), LEER_AUTOBAHN},
      {"BELEGSCHAFT", app->belegschaft_ansicht().leer_hinweis(), LEER_BELEGSCHAFT},
      {"CHAT", app->chat_ansicht().leer_hinweis(), LEER_CHAT},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.tab);
    app->_tab_wechsel(f.tab);
    tk->rufe({"update", "idletasks"});
    EXPECT_TRUE(gezeigt(f.hinweis));
    EXPECT_EQ(cget(f.hinweis, "-text"), f.text);
    EXPECT_EQ(cget(f.hinweis, "-foreground"), DIM);
  }

  app->_update_schwarm(Json::parse(R"({"phase": "p", "macher": [{"city": "m"}]})"));
  app->_update_autobahn(Json::parse(R"({"lauf": 1, "turns": [{"stage": "PLAN", "text": "t"}]})"));
  app->_update_belegschaft(Json::parse(R"({"belegschaft": [{"id": "a/b", "kategorie": "code", "live": true}]})"),
                           Json::array());
  app->chat_ansicht()._chat_append("tandrel", "hallo");
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.tab);
    app->_tab_wechsel(f.tab);
    tk->rufe({"update", "idletasks"});
    EXPECT_FALSE(gezeigt(f.hinweis));
  }
  // Cleared, the chat has nothing again.
  app->chat_ansicht()._chat_leeren();
  tk->rufe({"update", "idletasks"});
  EXPECT_TRUE(gezeigt(app->chat_ansicht().leer_hinweis()));
}

}  // namespace
}  // namespace tandrel::test
