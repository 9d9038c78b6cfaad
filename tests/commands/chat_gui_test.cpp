// The direct chat against the loopback HTTPS server: the request, the
// transcript's text and tags for each outcome, and answers that come late.

#include "commands/chat.hpp"
#include "support/gui_fixture.hpp"
#include "support/server_fixture.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

const char* const CHAT_PFAD = "/tandrel-api/chat";

// Reading the answer needs no window: each outcome kind as the transcript gets it.
TEST(ChatAusgangTest, AntwortenUndFehler) {
  // 61 characters, the 60th an "ü": the cut keeps it whole and drops the rest.
  const std::string lang = std::string(59, 'x') + "üY";
  struct Fall {
    const char* name;
    Ergebnis e;
    ChatAusgang soll;
  };
  const std::vector<Fall> faelle = {
      {"alles da", Ergebnis::json(Json::parse(R"({"antwort": "a", "model": "m", "provider": "p", "x": 1})")),
       {"a", "  [p / m]", false}},
      {"nichts da", Ergebnis::json(Json::object()), {"", "  [ / ]", false}},
      {"fremde Typen",
       Ergebnis::json(Json::parse(R"({"antwort": 42, "model": {"a": [1]}, "provider": null})")),
       {"42", "  [ / {\"a\": [1]}]", false}},
      {"Liste und Bruch", Ergebnis::json(Json::parse(R"({"antwort": [1, "b"], "model": 2.5, "provider": 7})")),
       {"[1, \"b\"]", "  [7 / 2.5]", false}},
      {"kein Objekt", Ergebnis::json(Json::parse(R"(["antwort"])")), {"Antwort ist kein JSON-Objekt", "", true}},
      {"401", Ergebnis::status_von(401), {"Schlüssel falsch", "", true}},
      {"503", Ergebnis::status_von(503), {"Fehler 503", "", true}},
      {"andere kurz", Ergebnis::fehler("keine Verbindung zum Dienst"), {"keine Verbindung zum Dienst", "", true}},
      {"andere lang", Ergebnis::fehler(lang), {std::string(59, 'x') + "ü", "", true}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    ChatAusgang ist = chat_ausgang(f.e);
    EXPECT_EQ(ist.text, f.soll.text);
    EXPECT_EQ(ist.meta, f.soll.meta);
    EXPECT_EQ(ist.fehler, f.soll.fehler);
  }
}

class ChatTest : public ServerClientTest {
 protected:
  void starten_mit(const char* token) {
    if (token) mit_token(token);
    starten();
    chat = &app->chat_ansicht();
    // Keys reach only a shown entry.
    app->_tab_wechsel("CHAT");
    rufe({"update"});
  }
  void schreiben(const std::string& text) {
    rufe({chat->_chat_entry, "delete", 0, "end"});
    rufe({chat->_chat_entry, "insert", 0, text});
  }
  void druecken() { rufe({chat->_chat_btn, "invoke"}); }
  // "leeren" is the input row's last widget.
  void leeren_druecken() {
    std::vector<std::string> zeile = tk->rufe_liste({"winfo", "children", rufe({"winfo", "parent", chat->_chat_btn})});
    ASSERT_EQ(cget(zeile.back(), "-text"), "leeren");
    rufe({zeile.back(), "invoke"});
  }
  std::string verlauf() { return rufe({chat->_chat_text, "get", "1.0", "end-1c"}); }
  std::string bereiche(const char* tag) { return rufe({chat->_chat_text, "tag", "ranges", tag}); }
  std::string eingabe() { return rufe({chat->_chat_entry, "get"}); }
  bool knopf_frei() { return cget(chat->_chat_btn, "-state") == "normal"; }
  std::string modell() { return cget(chat->_chat_model_lbl, "-text"); }
  std::vector<Anfrage> chat_anfragen() {
    std::vector<Anfrage> alle = server.anfragen(), chats;
    for (Anfrage& a : alle) {
      if (a.pfad == CHAT_PFAD) chats.push_back(std::move(a));
    }
    return chats;
  }
  std::string kopf(const Anfrage& a, const char* name) {
    auto [von, bis] = a.headers.equal_range(name);
    return von == bis || std::next(von) != bis ? "<nicht genau einmal>" : von->second;
  }

  ChatAnsicht* chat = nullptr;
};

TEST_F(ChatTest, AustauschMitSonderzeichenInBeideRichtungen) {
  server.setze_json("POST", CHAT_PFAD,
                    R"({"antwort": "\n  Hallo [x] $y \ud83d\ude00\nzweite Zeile  \n\n", "model": "m1", )"
                    R"("provider": "p1", "extra": 1})");
  starten_mit("tok");
  schreiben("  Grüße 😀 [set x] $y {z}\\  ");
  druecken();

  // Until the answer is handled on the UI thread, the exchange waits.
  EXPECT_EQ(verlauf(), "Du:\nGrüße 😀 [set x] $y {z}\\\n\nantwortet...\n\n");
  EXPECT_EQ(bereiche("warten"), "4.0 6.0");
  EXPECT_EQ(eingabe(), "");
  EXPECT_FALSE(knopf_frei());

  ASSERT_TRUE(warte_bis(*tk, [&] { return knopf_frei(); }, 10s));
  EXPECT_EQ(verlauf(), "Du:\nGrüße 😀 [set x] $y {z}\\\n\nTandrel:\nHallo [x] $y 😀\nzweite Zeile\n  [p1 / m1]\n\n");
  EXPECT_EQ(bereiche("ich"), "1.0 2.0");
  EXPECT_EQ(bereiche("body"), "2.0 3.0 5.0 7.0");
  EXPECT_EQ(bereiche("tandrel"), "4.0 5.0");
  EXPECT_EQ(bereiche("meta"), "7.0 8.0");
  EXPECT_EQ(bereiche("warten"), "");
  EXPECT_EQ(modell(), "[p1 / m1]");
  EXPECT_EQ(cget(chat->_chat_text, "-state"), "disabled");

  std::vector<Anfrage> anfragen = chat_anfragen();
  ASSERT_EQ(anfragen.size(), 1u);
  EXPECT_EQ(anfragen[0].methode, "POST");
  EXPECT_EQ(anfragen[0].body, R"({"text": "Gr\u00fc\u00dfe \ud83d\ude00 [set x] $y {z}\\"})");
  EXPECT_EQ(kopf(anfragen[0], "content-type"), "application/json");
  EXPECT_EQ(kopf(anfragen[0], "x-token"), "tok");
  EXPECT_EQ(kopf(anfragen[0], "user-agent"), "Tandrel-Client");
}

TEST_F(ChatTest, FehlschlagEndetAlsNotiz) {
  struct Fall {
    int status;
    const char* body;
    const char* notiz;
  };
  const std::vector<Fall> faelle = {
      {401, R"({"antwort": "nie gelesen"})", "Fehler: Schlüssel falsch"},
      {503, "", "Fehler: Fehler 503"},
      {200, "[1, 2]", "Fehler: Antwort ist kein JSON-Objekt"},
  };
  starten_mit("tok");
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.notiz);
    Antwort a;
    a.status = f.status;
    a.body = f.body;
    a.headers = {{"Content-Type", "application/json"}};
    server.setze("POST", CHAT_PFAD, a);
    chat->_chat_leeren();
    tk->konfiguriere(chat->_chat_model_lbl, {"-text", "[alt / alt]"});
    schreiben("frage");
    druecken();
    ASSERT_TRUE(warte_bis(*tk, [&] { return knopf_frei(); }, 10s));
    EXPECT_EQ(verlauf(), "Du:\nfrage\n\n" + std::string(f.notiz) + "\n\n");
    EXPECT_EQ(bereiche("warten"), "4.0 6.0");
    EXPECT_EQ(bereiche("tandrel"), "");
    EXPECT_EQ(eingabe(), "");
    // A failed exchange leaves the last model named.
    EXPECT_EQ(modell(), "[alt / alt]");
  }
}

TEST_F(ChatTest, OhneTokenUndLeereEingabeGehtNichtsHinaus) {
  starten_mit(nullptr);
  schreiben(" \t ");
  druecken();
  EXPECT_EQ(verlauf(), "");

  schreiben(" hallo ");
  druecken();
  druecken();
  EXPECT_EQ(verlauf(), "Erst Schlüssel im Hauptfenster speichern.\n\nErst Schlüssel im Hauptfenster speichern.\n\n");
  // Touching waiting lines form one range.
  EXPECT_EQ(bereiche("warten"), "1.0 5.0");
  EXPECT_EQ(eingabe(), " hallo ");
  EXPECT_TRUE(knopf_frei());
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(chat_anfragen().empty());
}

TEST_F(ChatTest, LeerenWaehrendDieAntwortAussteht) {
  Antwort a;
  a.body = R"({"antwort": "spät", "model": "m", "provider": "p"})";
  a.headers = {{"Content-Type", "application/json"}};
  a.schranke = "antwort";
  server.setze("POST", CHAT_PFAD, a);
  starten_mit("tok");
  tk->konfiguriere(chat->_chat_model_lbl, {"-text", "[alt / alt]"});
  schreiben("frage");
  druecken();
  rufe({chat->_chat_btn, "invoke"});  // disabled: no second exchange
  leeren_druecken();
  EXPECT_EQ(verlauf(), "");
  EXPECT_EQ(modell(), "");
  EXPECT_FALSE(knopf_frei());

  server.oeffne("antwort");
  ASSERT_TRUE(warte_bis(*tk, [&] { return knopf_frei(); }));
  EXPECT_EQ(verlauf(), "Tandrel:\nspät\n  [p / m]\n\n");
  EXPECT_EQ(bereiche("tandrel"), "1.0 2.0");
  EXPECT_EQ(bereiche("meta"), "3.0 4.0");
  EXPECT_EQ(modell(), "[p / m]");
  EXPECT_EQ(chat_anfragen().size(), 1u);
}

TEST_F(ChatTest, ReturnWaehrendDieAntwortAusstehtSendetNichts) {
  Antwort a;
  a.body = R"({"antwort": "eins", "model": "m", "provider": "p"})";
  a.headers = {{"Content-Type", "application/json"}};
  a.schranke = "antwort";
  server.setze("POST", CHAT_PFAD, a);
  starten_mit("tok");
  schreiben("A");
  druecken();
  schreiben("B");
  for (int i = 0; i < 5; ++i) taste(chat->_chat_entry, "<Return>");
  chat->_chat_senden();
  EXPECT_EQ(verlauf(), "Du:\nA\n\nantwortet...\n\n");
  EXPECT_EQ(eingabe(), "B");
  EXPECT_FALSE(knopf_frei());

  server.oeffne("antwort");
  ASSERT_TRUE(warte_bis(*tk, [&] { return knopf_frei(); }, 10s));
  EXPECT_EQ(verlauf(), "Du:\nA\n\nTandrel:\neins\n  [p / m]\n\n");
  ASSERT_EQ(chat_anfragen().size(), 1u);
  EXPECT_EQ(chat_anfragen()[0].body, R"({"text": "A"})");
}

// Two exchanges under way, as the view's own starter allows: each completion
// replaces its own waiting line, in whichever order the answers come, and an
// error note is never taken for a waiting line.
TEST_F(ChatTest, ZweiAustauscheErsetzenJeIhreWartezeile) {
  const std::string ende =
      "Du:\nA\n\nFehler: Fehler 500\n\nDu:\nB\n\nTandrel:\nzwei\n  [p / m2]\n\n";
  struct Fall {
    const char* zuerst;
    const char* dazwischen;
  };
  const Fall faelle[] = {
      {"A", "Du:\nA\n\nFehler: Fehler 500\n\nDu:\nB\n\nantwortet...\n\n"},
      {"B", "Du:\nA\n\nantwortet...\n\nDu:\nB\n\nTandrel:\nzwei\n  [p / m2]\n\n"},
  };
  starten_mit("tok");
  int runde = 0;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.zuerst);
    // Gates of their own per round: A's request is answered 500, B's 200, each only when let go.
    const std::string tor_a = "A" + std::to_string(runde), tor_b = "B" + std::to_string(runde);
    ++runde;
    Antwort fehler{.status = 500, .schranke = tor_a};
    Antwort gut{.body = R"({"antwort": "zwei", "model": "m2", "provider": "p"})",
                .headers = {{"Content-Type", "application/json"}},
                .schranke = tor_b};
    server.setze_folge("POST", CHAT_PFAD, {fehler, gut});
    server.leeren();
    chat->_chat_leeren();
    // A's request must reach the server first, so that it gets the first answer.
    chat->_chat_austausch("A");
    ASSERT_TRUE(warte_bis(*tk, [&] { return chat_anfragen().size() == 1; }, 10s));
    chat->_chat_austausch("B");
    ASSERT_TRUE(warte_bis(*tk, [&] { return chat_anfragen().size() == 2; }, 10s));
    EXPECT_EQ(verlauf(), "Du:\nA\n\nantwortet...\n\nDu:\nB\n\nantwortet...\n\n");

    server.oeffne(f.zuerst == std::string("A") ? tor_a : tor_b);
    ASSERT_TRUE(warte_bis(*tk, [&] { return verlauf() == f.dazwischen; }, 10s)) << verlauf();
    // The button waits for the last exchange.
    EXPECT_FALSE(knopf_frei());
    server.oeffne(f.zuerst == std::string("A") ? tor_b : tor_a);
    ASSERT_TRUE(warte_bis(*tk, [&] { return knopf_frei(); }, 10s));
    EXPECT_EQ(verlauf(), ende);
    EXPECT_EQ(bereiche("warten"), "4.0 6.0");
    EXPECT_EQ(bereiche("tandrel"), "9.0 10.0");
    EXPECT_EQ(modell(), "[p / m2]");
  }
}

TEST_F(ChatTest, AntwortNachDemEndeDerAnwendungBleibtLiegen) {
  Antwort a;
  a.body = R"({"antwort": "zu spät", "model": "m", "provider": "p"})";
  a.headers = {{"Content-Type", "application/json"}};
  // Held until the application is gone: the test server lets go once the client hangs up.
  a.schranke = "nie";
  server.setze("POST", CHAT_PFAD, a);
  starten_mit("tok");
  const std::string text = chat->_chat_text;
  schreiben("frage");
  druecken();
  ASSERT_TRUE(warte_bis(*tk, [&] { return !chat_anfragen().empty(); }));
  app.reset();
  // The widgets outlive the application here; a handled outcome would show in
  // them. The application's end waits for its running work, so the outcome is
  // queued by now and this pass handles it.
  tk->verarbeite_ereignisse();
  EXPECT_EQ(rufe({text, "get", "1.0", "end-1c"}), "Du:\nfrage\n\nantwortet...\n\n");
}

}  // namespace
}  // namespace tandrel::test
