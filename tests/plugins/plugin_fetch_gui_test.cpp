// A plug-in's service calls against the HTTPS test server: the address, the
// method and headers, the answer as Tcl values, failures as Tcl errors, the
// refused endpoints, and the call that does not block.

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "plugins/plugin_kontext.hpp"
#include "plugins/plugin_speicher.hpp"
#include "support/dateien.hpp"
#include "support/plugin_ordner.hpp"
#include "support/server_fixture.hpp"
#include "tk/tcl_text.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

class PluginFetchTest : public ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    plugin_anlegen(konfig.ressourcen, "p", "proc build {parent ctx} {}");
  }
  // The requests of the plug-in; the poller's own go to other paths.
  std::vector<Anfrage> plugin_anfragen() {
    std::vector<Anfrage> a;
    for (Anfrage& x : server.anfragen()) {
      if (x.pfad.rfind("/tandrel-api/p", 0) == 0 || x.pfad == "/tandrel-api/") a.push_back(std::move(x));
    }
    return a;
  }
  // The threads of this process.
  static std::size_t thread_anzahl() {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
  }
  static Antwort json(const char* body) {
    return Antwort{.body = body, .headers = {{"Content-Type", "application/json"}}};
  }
};

TEST_F(PluginFetchTest, AdresseMethodeUndKopfzeilen) {
  mit_token();
  server.setze("GET", "/tandrel-api/p/x", json(R"({"ok": true})"));
  server.setze("POST", "/tandrel-api/p/x", json(R"({"ok": true})"));
  server.setze("GET", "/tandrel-api/", json("[]"));
  starten();
  for (const char* endpunkt : {"p/x", "/p/x", "//p/x"}) EXPECT_EQ(fangen({"::tandrel::fetch", endpunkt}).code, 0);
  EXPECT_EQ(fangen({"::tandrel::fetch", ""}).code, 0);
  EXPECT_EQ(fangen({"::tandrel::fetch", "p/x", "{}"}).code, 0);
  EXPECT_EQ(fangen({"::tandrel::fetch", "p/x", R"( {"text":"ü"} )"}).code, 0);

  const auto a = plugin_anfragen();
  ASSERT_EQ(a.size(), 6u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(a[i].methode, "GET");
    EXPECT_EQ(a[i].ziel, "/tandrel-api/p/x");
    EXPECT_EQ(a[i].body, "");
  }
  EXPECT_EQ(a[3].ziel, "/tandrel-api/");
  EXPECT_EQ(a[4].methode, "POST");
  EXPECT_EQ(a[4].body, "{}");
  // The body goes out in the service's own JSON form.
  EXPECT_EQ(a[5].body, R"({"text": "\u00fc"})");
  for (const Anfrage& x : a) {
    EXPECT_EQ(x.headers.find("x-token")->second, "tok");
    EXPECT_EQ(x.headers.find("content-type")->second, "application/json");
    EXPECT_EQ(x.headers.count("user-agent"), 0u);
  }
}

TEST_F(PluginFetchTest, OhneTokenGehtDieAnfrageMitLeeremTokenHinaus) {
  server.setze("GET", "/tandrel-api/p", json("{}"));
  starten();
  // The test server drops headers with empty values, so the request as built is checked.
  std::vector<std::pair<std::string, std::string>> kopfzeilen;
  app->dienst->beobachter = [&](const TransferAuftrag& a) { kopfzeilen = a.kopfzeilen; };
  EXPECT_EQ(fangen({"::tandrel::fetch", "p"}).code, 0);
  EXPECT_EQ(plugin_anfragen().size(), 1u);
  EXPECT_EQ(kopfzeilen, (std::vector<std::pair<std::string, std::string>>{{"x-token", ""},
                                                                          {"Content-Type", "application/json"}}));
}

// fetch_async, unlike fetch, sends nothing without a key: the callback hears
// it from the event loop, never from inside the call.
TEST_F(PluginFetchTest, OhneTokenMeldetFetchAsyncTokenFehlerOhneAnfrage) {
  server.setze("GET", "/tandrel-api/p", json("{}"));
  starten();
  rufe({"proc", "::fertig", "args", "lappend ::ergebnisse $args"});
  rufe({"set", "::ergebnisse", ""});
  EXPECT_EQ(rufe({"::tandrel::fetch_async", "p", "::fertig"}), "");
  EXPECT_EQ(rufe({"set", "::ergebnisse"}), "");
  // A refused endpoint is still raised at the call.
  EXPECT_EQ(fangen({"::tandrel::fetch_async", "../x", "::fertig"}).fehlercode, "TANDREL ENDPUNKT");
  ASSERT_TRUE(warte_bis(*tk, [&] { return rufe({"set", "::ergebnisse"}) != ""; }));
  EXPECT_EQ(rufe({"set", "::ergebnisse"}), "{fehler {Kein Schlüssel gespeichert} {TANDREL TOKEN}}");

  // Once a key is saved, the same call goes out.
  app->zustand->token.setzen("tok");
  rufe({"set", "::ergebnisse", ""});
  rufe({"::tandrel::fetch_async", "p", "::fertig"});
  ASSERT_TRUE(warte_bis(*tk, [&] { return rufe({"set", "::ergebnisse"}) != ""; }));
  EXPECT_EQ(rufe({"set", "::ergebnisse"}), "{ok {} {{}}}");
  EXPECT_EQ(plugin_anfragen().size(), 1u);
}

TEST_F(PluginFetchTest, AntwortAlsTclWertUndAlsJsonText) {
  server.setze("GET", "/tandrel-api/p",
               json(R"({"a": [1, "b c", true, null], "d": {"e": 2.5, "f": "[x] $y 🙂"}, "g": false})"));
  starten();
  rufe({"set", "::antwort", rufe({"::tandrel::fetch", "p"})});
  struct Fall {
    const char* skript;
    const char* erwartet;
  };
  const Fall faelle[] = {
      {"lindex [dict get $::antwort a] 0", "1"},
      {"lindex [dict get $::antwort a] 1", "b c"},
      {"lindex [dict get $::antwort a] 2", "true"},
      {"lindex [dict get $::antwort a] 3", ""},
      {"dict get $::antwort d e", "2.5"},
      {"dict get $::antwort d f", "[x] $y 🙂"},
      {"expr {[dict get $::antwort g] ? 1 : 0}", "0"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(rufe({"eval", f.skript}), f.erwartet) << f.skript;
  EXPECT_EQ(rufe({"::tandrel::fetch_json", "p"}),
            R"({"a": [1, "b c", true, null], "d": {"e": 2.5, "f": "[x] $y \ud83d\ude42"}, "g": false})");
  server.setze("GET", "/tandrel-api/p", json(R"("nur ein Text")"));
  EXPECT_EQ(rufe({"::tandrel::fetch", "p"}), "nur ein Text");
}

TEST_F(PluginFetchTest, FehlschlaegeAlsTclFehler) {
  struct Fall {
    const char* name;
    Antwort antwort;
    const char* meldung;  // nullptr: any
    const char* fehlercode;
  };
  const Fall faelle[] = {
      {"Status", Antwort{.status = 503}, "HTTP 503", "TANDREL STATUS 503"},
      {"401", Antwort{.status = 401}, "HTTP 401", "TANDREL STATUS 401"},
      {"Verbindung weg", Antwort{.reset = true}, nullptr, "TANDREL FEHLER"},
      {"kein JSON", json("<html>"), nullptr, "TANDREL FEHLER"},
  };
  starten();
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    server.setze("GET", "/tandrel-api/p", f.antwort);
    const TclAusgang a = fangen({"::tandrel::fetch", "p"});
    EXPECT_EQ(a.code, 1);
    if (f.meldung) {
      EXPECT_EQ(a.ergebnis, f.meldung);
    }
    EXPECT_FALSE(a.ergebnis.empty());
    EXPECT_EQ(a.fehlercode, f.fehlercode);
  }
}

TEST_F(PluginFetchTest, AbgelehnteEndpunkteUndBodiesSendenNichts) {
  starten();
  struct Fall {
    tk::Woerter befehl;
    const char* fehlercode;
  };
  const Fall faelle[] = {
      {{"::tandrel::fetch", "../x"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "p/../../x"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "p/%2e%2E/x"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "p/./x"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "p/%2fx"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "https://anderswo.example/x"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "//anderswo.example:443/x"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "p x"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "p\r\nX-Token: fremd"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "p\\..\\x"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch", "p", "{kaputt"}, "TANDREL BODY"},
      {{"::tandrel::fetch", "p", ""}, "TANDREL BODY"},
      {{"::tandrel::fetch_async", "../x", "set ::nie"}, "TANDREL ENDPUNKT"},
      {{"::tandrel::fetch"}, "TCL WRONGARGS"},
  };
  for (const Fall& f : faelle) {
    const TclAusgang a = fangen(f.befehl);
    EXPECT_EQ(a.code, 1) << tk::von_tcl(f.befehl.back().obj());
    EXPECT_EQ(a.fehlercode, f.fehlercode) << a.ergebnis;
  }
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(plugin_anfragen().empty());
  // Names that only look like trouble stay allowed.
  server.setze("GET", "/tandrel-api/p/a..b/c", json("1"));
  EXPECT_EQ(fangen({"::tandrel::fetch", "p/a..b/c?x=../y"}).code, 0);
}

// The refused endpoint is quoted whole and readable: a NUL byte must not end
// the message, invisible characters show as escapes, a long endpoint is cut.
TEST_F(PluginFetchTest, AbgelehnterEndpunktWirdLesbarZitiert) {
  starten();
  struct Fall {
    std::string endpunkt;
    std::string meldung;
  };
  const Fall faelle[] = {
      {std::string("a\0b/c", 5), R"(Leer- oder Steuerzeichen im Endpunkt: "a\x00b/c")"},
      {"p\tq\u2028 r", R"(Leer- oder Steuerzeichen im Endpunkt: "p\x09q\u2028 r")"},
      {"p\\\"x", R"(Backslash im Endpunkt: "p\\\"x")"},
      {"../" + std::string(200, 'x'), "Endpunkt verlässt die Dienstadresse: \"../" + std::string(77, 'x') + "\"…"},
  };
  for (const Fall& f : faelle) {
    const TclAusgang a = fangen({"::tandrel::fetch", f.endpunkt});
    EXPECT_EQ(a.code, 1);
    EXPECT_EQ(a.ergebnis, f.meldung);
    EXPECT_EQ(a.fehlercode, "TANDREL ENDPUNKT");
  }
}

TEST_F(PluginFetchTest, AsynchronKommtDieAntwortImUiThreadAn) {
  mit_token();
  Antwort gehalten = json(R"({"n": 7})");
  gehalten.schranke = "get";
  server.setze("GET", "/tandrel-api/p", gehalten);
  server.setze("POST", "/tandrel-api/p", Antwort{.status = 500});
  starten();
  rufe({"proc", "::fertig", "name status wert extra", "lappend ::ergebnisse [list $name $status $wert $extra]"});
  rufe({"set", "::ergebnisse", ""});
  // Both calls return at once; the answers arrive through the event loop.
  EXPECT_EQ(rufe({"::tandrel::fetch_async", "p", "::fertig eins"}), "");
  EXPECT_EQ(rufe({"::tandrel::fetch_async", "p", "{}", "::fertig zwei"}), "");
  EXPECT_EQ(rufe({"set", "::ergebnisse"}), "");
  server.oeffne("get");
  ASSERT_TRUE(warte_bis(*tk, [&] { return rufe({"llength", rufe({"set", "::ergebnisse"})}) == "2"; }));
  const std::vector<std::string> e = tk->rufe_liste({"lsort", rufe({"set", "::ergebnisse"})});
  EXPECT_EQ(e[0], R"(eins ok {n 7} {{"n": 7}})");
  EXPECT_EQ(e[1], "zwei fehler {HTTP 500} {TANDREL STATUS 500}");
}

TEST_F(PluginFetchTest, ZahlenKommenInBeideRichtungenWieGeschrieben) {
  struct Fall {
    const char* json;         // the plug-in's body, and the service's answer
    const char* geschrieben;  // the body as the service receives it, and fetch_json's answer
    const char* tcl;          // the answer as fetch gives it
  };
  const Fall faelle[] = {
      {R"({"id": 12345678901234567890123, "f": 1E2, "g": 1.0e-400})",
       R"({"id": 12345678901234567890123, "f": 1E2, "g": 1.0e-400})", "id 12345678901234567890123 f 1E2 g 1.0e-400"},
      {"[-0,-0.0,0.1,1e308,1e+20,100.0,18446744073709551616]", "[-0, -0.0, 0.1, 1e308, 1e+20, 100.0, 18446744073709551616]",
       "-0 -0.0 0.1 1e308 1e+20 100.0 18446744073709551616"},
      {R"({"a":{"b":[1.50,{"c":2E-3}]}})", R"({"a": {"b": [1.50, {"c": 2E-3}]}})", "a {b {1.50 {c 2E-3}}}"},
      {R"({"text":"Nr. 1.0e5 ü","7":70})", R"({"text": "Nr. 1.0e5 \u00fc", "7": 70})", "text {Nr. 1.0e5 ü} 7 70"},
  };
  mit_token();
  starten();
  rufe({"proc", "::fertig", "status wert json", "set ::async [list $status $wert $json]"});
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.json);
    server.leeren();
    server.setze("POST", "/tandrel-api/p", json(f.json));
    EXPECT_EQ(rufe({"::tandrel::fetch", "p", f.json}), f.tcl);
    EXPECT_EQ(rufe({"::tandrel::fetch_json", "p", f.json}), f.geschrieben);
    rufe({"set", "::async", ""});
    rufe({"::tandrel::fetch_async", "p", f.json, "::fertig"});
    ASSERT_TRUE(warte_bis(*tk, [&] { return !rufe({"set", "::async"}).empty(); }, 10s));
    EXPECT_EQ(tk->rufe_liste({"set", "::async"}), (std::vector<std::string>{"ok", f.tcl, f.geschrieben}));
    const auto a = plugin_anfragen();
    ASSERT_EQ(a.size(), 3u);
    for (const Anfrage& x : a) EXPECT_EQ(x.body, f.geschrieben);
  }
  // Stored values reach the plug-in the same way.
  datei_schreiben(plugin_speicher_pfad(home.pfad()), R"({"k": {"n": 1E2, "m": [12345678901234567890123, -0]}})");
  EXPECT_EQ(rufe({"::tandrel::load", "k"}), "n 1E2 m {12345678901234567890123 -0}");
}

TEST_F(PluginFetchTest, AntwortenUeberDerGrenzeWerdenAbgelehntDarunterKommenSieGanz) {
  // Just under the cap in bytes: one list of texts. Its JSON text gains a blank after
  // each comma.
  std::string gross = "[";
  const std::string element = "\"" + std::string(1000, 'x') + "\"";
  while (gross.size() + element.size() + 2 < PLUGIN_MAX_ANTWORT_BYTES) gross += element + ",";
  gross += "7]";
  ASSERT_LT(gross.size(), PLUGIN_MAX_ANTWORT_BYTES);
  std::string zu_gross = "\"" + std::string(PLUGIN_MAX_ANTWORT_BYTES - 1, 'x') + "\"";
  // Small in bytes but too many values: every one would be a Tcl object.
  std::string zu_viele = "[0";
  for (std::size_t i = 2; i <= PLUGIN_MAX_WERTE; ++i) zu_viele += ",0";
  zu_viele += "]";
  ASSERT_LT(zu_viele.size(), PLUGIN_MAX_ANTWORT_BYTES);
  server.setze("GET", "/tandrel-api/p/gross", json(gross.c_str()));
  server.setze("GET", "/tandrel-api/p/zu_gross", json(zu_gross.c_str()));
  server.setze("GET", "/tandrel-api/p/zu_viele", json(zu_viele.c_str()));
  mit_token();
  starten();
  rufe({"proc", "::fertig", "name status wert json", "dict set ::async $name [list $status $wert $json]"});
  rufe({"set", "::async", ""});
  for (const char* name : {"gross", "zu_gross", "zu_viele"}) {
    rufe({"::tandrel::fetch_async", std::string("p/") + name, tk::Wort::liste({"::fertig", name})});
  }
  ASSERT_TRUE(warte_bis(*tk, [&] { return rufe({"dict", "size", rufe({"set", "::async"})}) == "3"; }, 30s));
  const std::string anzahl = std::to_string((gross.size() - 3) / (element.size() + 1) + 1);
  EXPECT_EQ(rufe({"eval", "lindex [dict get $::async gross] 0"}), "ok");
  EXPECT_EQ(rufe({"eval", "llength [lindex [dict get $::async gross] 1]"}), anzahl);
  EXPECT_EQ(rufe({"eval", "lindex [dict get $::async gross] 1 end"}), "7");
  EXPECT_EQ(rufe({"eval", "string length [lindex [dict get $::async gross] 2]"}),
            std::to_string(gross.size() + (gross.size() - 3) / (element.size() + 1)));
  for (const char* name : {"zu_gross", "zu_viele"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> e = tk->rufe_liste({"dict", "get", rufe({"set", "::async"}), name});
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], "fehler");
    EXPECT_EQ(e[1], PLUGIN_TEXT_ZU_GROSS);
    EXPECT_EQ(e[2], "TANDREL ZU_GROSS");
    // The blocking calls refuse them the same way.
    for (const char* befehl : {"::tandrel::fetch", "::tandrel::fetch_json"}) {
      const TclAusgang a = fangen({befehl, std::string("p/") + name});
      EXPECT_EQ(a.code, 1);
      EXPECT_EQ(a.fehlercode, "TANDREL ZU_GROSS");
    }
  }
}

TEST_F(PluginFetchTest, AsynchroneAntwortNachDemEndeBleibtLiegen) {
  mit_token();
  Antwort gehalten = json("1");
  gehalten.schranke = "nie";  // held until the client hangs up
  server.setze("GET", "/tandrel-api/p", gehalten);
  starten();
  rufe({"proc", "::fertig", "args", "set ::angekommen 1"});
  rufe({"::tandrel::fetch_async", "p", "::fertig"});
  ASSERT_TRUE(warte_bis(*tk, [&] { return !plugin_anfragen().empty(); }));
  app.reset();
  // The application's end waits for its running work, so the call's outcome is
  // queued by now and this pass handles it.
  tk->verarbeite_ereignisse();
  EXPECT_EQ(rufe({"info", "exists", "::angekommen"}), "0");
}

TEST_F(PluginFetchTest, FlutVonAsynchronenAufrufenBleibtBeschraenkt) {
  starten();
  // The calls that reach a worker wait at a gate until the plug-in's loop is
  // over, then go to a port where nobody listens, which fails them at once.
  struct Tor {
    std::mutex mutex;
    std::condition_variable auf;
    bool offen = false;
    void oeffnen() {
      std::lock_guard<std::mutex> sperre(mutex);
      offen = true;
      auf.notify_all();
    }
  };
  auto tor = std::make_shared<Tor>();
  const std::unique_ptr<Tor, void (*)(Tor*)> tor_oeffnen_am_ende(tor.get(), [](Tor* t) { t->oeffnen(); });
  app->dienst->beobachter = [tor](TransferAuftrag& a) {
    std::unique_lock<std::mutex> sperre(tor->mutex);
    tor->auf.wait(sperre, [&] { return tor->offen; });
    a.url = "https://127.0.0.1:9/tandrel-api/p";
  };
  // The key comes after the watcher is in place, as the poller reads the
  // watcher once it has a key.
  app->zustand->token.setzen("tok");
  rufe({"proc", "::fertig", "status args", "incr ::zurueck($status)"});
  // A plug-in loop that keeps asking: each call either is taken or fails at
  // once, and the loop counts which.
  rufe({"proc", "::flut", "n",
        "set ::angenommen 0; set ::abgewiesen {}\n"
        "for {set i 0} {$i < $n} {incr i} {\n"
        "  if {[catch {::tandrel::fetch_async p ::fertig} m o]} {\n"
        "    lappend ::abgewiesen [list $m [dict get $o -errorcode]]\n"
        "  } else { incr ::angenommen }\n"
        "}"});
  const std::size_t vorher = thread_anzahl();
  rufe({"::flut", 1200});
  std::size_t hoechstens = thread_anzahl();

  EXPECT_EQ(rufe({"set", "::angenommen"}), "256");
  EXPECT_EQ(rufe({"llength", rufe({"set", "::abgewiesen"})}), "944");
  EXPECT_EQ(tk->rufe_liste({"lsort", "-unique", rufe({"set", "::abgewiesen"})}),
            std::vector<std::string>{"{Zu viele offene Anfragen (höchstens 256)} {TANDREL UEBERLAST}"});

  // Every call taken calls back once; meanwhile the process keeps its handful of threads.
  tor->oeffnen();
  ASSERT_TRUE(warte_bis(
      *tk,
      [&] {
        hoechstens = std::max(hoechstens, thread_anzahl());
        return rufe({"array", "get", "::zurueck"}) == "fehler 256";
      },
      60s))
      << rufe({"array", "get", "::zurueck"});
  // The workers were already there; only curl's name look-ups may add a
  // short-lived thread per call in flight.
  EXPECT_LE(hoechstens, vorher + 8);
  // Once they are done, the plug-in may ask again.
  EXPECT_EQ(fangen({"::tandrel::fetch_async", "p", "::fertig"}).code, 0);
}

TEST_F(PluginFetchTest, AuftragWartetNichtHinterLangsamenPluginAufrufen) {
  mit_token();
  Antwort sehr_langsam = json("1");
  sehr_langsam.verzoegerung = 60s;
  server.setze("GET", "/tandrel-api/p", sehr_langsam);
  server.setze_json("POST", "/tandrel-api/auftrag", R"({"position": 1})");
  starten();
  rufe({"proc", "::fertig", "args", "set ::plugin_zurueck 1"});
  for (int i = 0; i < 20; ++i) rufe({"::tandrel::fetch_async", "p", "::fertig"});
  rufe({app->fenster().auftrag, "insert", 0, "bitte"});
  app->_senden();
  // The order is answered while every plug-in call still waits on the service.
  ASSERT_TRUE(warte_bis(
      *tk, [&] { return cget(app->fenster().send_btn, "-state") == "normal"; }, 15s));
  EXPECT_EQ(cget(app->fenster().send_msg, "-text"), "in Queue (Platz 1) ✓");
  EXPECT_EQ(rufe({"info", "exists", "::plugin_zurueck"}), "0");
  // The end of the console ends the calls in flight and drops the queued ones.
}

}  // namespace
}  // namespace tandrel::test
