// The demo service as the console sees it: every answer read through the
// console's own exchange and models, the token check, the order queue, the
// provider keys, the update offer and each fault on request.

#include "demo_dienst.hpp"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <functional>
#include <set>

#include "commands/auftrag_zeile.hpp"
#include "commands/chat.hpp"
#include "exe_datei.hpp"
#include "service/dienst.hpp"
#include "settings/schluessel_liste.hpp"
#include "settings/update_meta.hpp"
#include "stoerungen.hpp"
#include "support/temp_home.hpp"
#include "ui/aussehen.hpp"
#include "views/autobahn_modell.hpp"
#include "views/belegschaft_modell.hpp"
#include "views/schwarm_modell.hpp"

namespace tandrel::demo {
namespace {

using namespace std::chrono_literals;
using test::TempHome;

const std::string TOKEN = "demo-tok";

// With the service's own clock off and a fixed seed, the swarm moves only when a test calls
// vorruecken, so what a test reads does not depend on how fast it runs. Chat answers come without
// a delay.
Konfiguration test_konfiguration(const TempHome& home) {
  Konfiguration k;
  k.daten = home.pfad() / "daten";
  k.token = TOKEN;
  k.eigener_takt = false;
  k.saat = 11;
  k.chat_min = 0ms;
  k.chat_max = 0ms;
  return k;
}

// The addresses and the CA certificate come from the given service, so a console fits only the
// service it was built for; a test with two services needs two consoles.
Dienst konsole_fuer(const DemoDienst& d) { return Dienst(d.api_url(), d.basis_url(), d.zertifikate().ca_pem.string()); }

// A function that returns a value cannot use ASSERT, so a failed request is recorded here and the
// caller goes on with whatever r.wert holds.
Json holen(const Dienst& konsole, const DienstPfad& e) {
  const Ergebnis r = konsole.get_json(e, TOKEN);
  EXPECT_TRUE(r.ok()) << e.pfad << ": " << r.meldung << " " << r.status;
  return r.wert;
}

// Moves the swarm on in small steps until the status document says lauf n.
void bis_lauf(DemoDienst& d, int n) {
  // The limit is 2000 steps of 250 ms, or 500 s of swarm time, so a run that never comes fails
  // instead of hanging. The ASSERT leaves only this helper; the calling test carries on after it.
  for (int i = 0; i < 2000 && d.schwarm().status_dokument()["lauf"] != n; ++i) d.schwarm().vorruecken(250ms);
  ASSERT_EQ(d.schwarm().status_dokument()["lauf"], n);
}

// Each test gets a fresh home. Services are locals of the test body and are destroyed before this
// member, so their data folder outlasts them.
class DemoDienstTest : public ::testing::Test {
 protected:
  TempHome home;
};

// Nothing moves the swarm after the one step of 7 s, so all documents read below describe the same
// moment. That is why the number of makers from the status can be checked against the other views.
TEST_F(DemoDienstTest, JedesDokumentFuelltDieAnsichtenDerKonsole) {
  DemoDienst d(test_konfiguration(home));
  const Dienst konsole = konsole_fuer(d);
  // Strategist done after at most 5 s, makers busy for at least 5 s more.
  d.schwarm().vorruecken(7s);

  // The raw document is kept beside its model because the staff view further down also needs its
  // list of makers.
  const Json status = holen(konsole, dienst_pfade::STATUS);
  const SchwarmModell s = schwarm_modell(status);
  // rfind with position 0 can match only at the start, so a result of 0 means "begins with". The
  // same idiom is used throughout these tests.
  EXPECT_EQ(s.status_text.rfind("● macher · Lauf 1", 0), 0u) << s.status_text;
  EXPECT_EQ(s.status_farbe, SIGNAL);
  EXPECT_GT(s.mission.size(), std::string("MISSION:  ").size());
  EXPECT_EQ(s.strateg.find("wartet…"), std::string::npos) << s.strateg;
  EXPECT_EQ(s.strateg.find("(—)"), std::string::npos) << s.strateg;
  ASSERT_GE(s.macher_anzahl, 3u);
  ASSERT_LE(s.macher_anzahl, 6u);
  for (const KartenModell& k : s.karten) {
    EXPECT_NE(k.city_zeile.rfind("—", 0), 0u) << k.city_zeile;
    EXPECT_NE(k.city_zeile.find(" @"), std::string::npos) << k.city_zeile;
    EXPECT_FALSE(k.text.empty()) << k.titel;
  }
  EXPECT_FALSE(s.log.empty());

  const AutobahnModell a = autobahn_modell(holen(konsole, dienst_pfade::AUTOBAHN));
  EXPECT_EQ(a.lauf_text.rfind("Lauf 1 · 20", 0), 0u) << a.lauf_text;
  EXPECT_NE(a.arbeit_text.find("Machern arbeiten"), std::string::npos) << a.arbeit_text;
  EXPECT_FALSE(a.aufgabe.empty());
  // Each turn yields four pieces, and there are two turns besides one per maker: 3 makers give 20
  // pieces, 6 give 32. The loop below relies on this, reading the stage from the first piece of a
  // group and the text from the fourth; stopping here keeps i + 3 in range.
  ASSERT_EQ(a.stuecke.size(), 4 * (2 + s.macher_anzahl));
  std::set<std::string> stufen;
  for (std::size_t i = 0; i < a.stuecke.size(); i += 4) {
    stufen.insert(a.stuecke[i].tag);
    EXPECT_FALSE(a.stuecke[i + 3].text.empty()) << a.stuecke[i].text;
  }
  EXPECT_EQ(stufen.count("body"), 0u) << "a turn whose stage the console does not know";
  EXPECT_EQ(stufen.count("MISSION"), 1u);
  EXPECT_EQ(stufen.count("ARCHITEKT"), 1u);

  const BelegschaftModell b = belegschaft_modell(holen(konsole, dienst_pfade::BELEGSCHAFT), status["macher"]);
  for (const Zaehler& z : b.zaehler) EXPECT_NE(z.wert, "0") << z.name;
  EXPECT_EQ(b.zaehler[5].wert, std::to_string(s.macher_anzahl));
  EXPECT_GE(b.chips.size(), 8u);
  for (const ProviderChip& c : b.chips) EXPECT_NE(std::string(c.farbe), SIGNAL) << c.name << " has no colour";
  ASSERT_EQ(b.sektionen.size(), 3u);
  // This counts marked cells, not makers. A maker whose model is in no pool lowers the sum, as do
  // two makers sharing one cell, and a model marked in two pools raises it.
  std::size_t in_einsatz = 0;
  for (const PoolSektion& sektion : b.sektionen) {
    for (const PoolZelle& z : sektion.zellen) in_einsatz += z.in_einsatz ? 1 : 0;
  }
  EXPECT_EQ(in_einsatz, s.macher_anzahl) << "every maker marks exactly its own model";

  const ProviderListe p = provider_liste(holen(konsole, dienst_pfade::KEYS));
  ASSERT_GE(p.namen.size(), 6u);
  // The two bounds after the loop demand at least one provider with a key and one without, so both
  // branches have been exercised.
  std::size_t gesetzt = 0;
  for (const ProviderZeile& z : p.zeilen) {
    if (z.hinweis == "aktiv") {
      ++gesetzt;
    } else {
      EXPECT_EQ(z.hinweis.rfind("Key holen: https://", 0), 0u) << z.hinweis;
    }
  }
  EXPECT_GT(gesetzt, 0u);
  EXPECT_LT(gesetzt, p.zeilen.size());

  const UpdateMetaErgebnis meta = update_meta_lesen(holen(konsole, dienst_pfade::UPDATE_META));
  ASSERT_TRUE(meta.meta) << meta.meldung;
  EXPECT_EQ(meta.meta->version, VERSION);
  // The offered version equals the console's own, so no update button may appear. The test with
  // neue_version covers the opposite case.
  EXPECT_FALSE(pruef_anzeige(*meta.meta, VERSION).knopf_zeigen);
  const Ergebnis download = konsole.download();
  ASSERT_TRUE(download.ok()) << download.meldung;
  EXPECT_GE(download.bytes.size(), 1'000'000u);
  // The digest is computed from the bytes that arrived, so this fails if the announced file and
  // the delivered one differ.
  EXPECT_EQ(meta.meta->sha256, sha256_hex(download.bytes));

  // The function is called directly on the test's thread and returns its result, so no window or
  // event loop is needed.
  const ChatAusgang chat = ChatAnsicht::_chat_thread(konsole, TOKEN, "Wie spät ist es?");
  EXPECT_FALSE(chat.fehler) << chat.text;
  EXPECT_NE(chat.text.find("Wie spät ist es?"), std::string::npos) << chat.text;
  EXPECT_EQ(chat.meta.rfind("  [", 0), 0u) << chat.meta;
  // An empty value on either side of the slash would leave one of these two patterns in the line.
  EXPECT_EQ(chat.meta.find("[ /"), std::string::npos) << chat.meta;
  EXPECT_EQ(chat.meta.find("/ ]"), std::string::npos) << chat.meta;
}

TEST_F(DemoDienstTest, OhneOderMitFalschemTokenAntwortetDieApiMit401) {
  DemoDienst d(test_konfiguration(home));
  const Dienst konsole = konsole_fuer(d);
  const DienstPfad lesen[] = {dienst_pfade::STATUS, dienst_pfade::AUTOBAHN, dienst_pfade::BELEGSCHAFT,
                              dienst_pfade::KEYS, dienst_pfade::UPDATE_META};
  const std::pair<DienstPfad, Json> schreiben[] = {
      {dienst_pfade::AUFTRAG, {{"text", "x"}}},
      {dienst_pfade::CHAT, {{"text", "x"}}},
      {dienst_pfade::KEY, {{"provider", "groq"}, {"key", "k"}}},
  };
  // The last two tokens are near misses: TOKEN with a letter added and TOKEN without its first
  // letter. A check that compares only a beginning or an end could let one of them through.
  for (const std::string& token : {std::string(), std::string("falsch"), TOKEN + "x", TOKEN.substr(1)}) {
    SCOPED_TRACE("token '" + token + "'");
    for (const DienstPfad& e : lesen) {
      const Ergebnis r = konsole.get_json(e, token);
      EXPECT_TRUE(r.ist_status() && r.status == 401) << e.pfad << " " << r.status << " " << r.meldung;
    }
    for (const auto& [e, body] : schreiben) {
      const Ergebnis r = konsole.post_json(e, token, body);
      EXPECT_TRUE(r.ist_status() && r.status == 401) << e.pfad << " " << r.status << " " << r.meldung;
    }
    // With the right token an unknown path gives 404, as shown below. Getting 401 here means the
    // token is judged before the path, so a caller without it does not learn which paths exist.
    EXPECT_EQ(konsole.plugin_fetch("gibt/es/nicht", token, std::nullopt).status, 401);
  }
  // This asks the swarm directly instead of going through the API. One order was posted for each
  // of the four bad tokens, and a single accepted one would show up in the text.
  EXPECT_EQ(schwarm_modell(d.schwarm().status_dokument()).status_text.find("in Queue"), std::string::npos)
      << "a refused order must not enter the queue";

  // A plug-in names the header in lower case; the download needs no token; unknown paths are 404.
  EXPECT_TRUE(konsole.plugin_fetch("status", TOKEN, std::nullopt).ok());
  const Ergebnis unbekannt = konsole.plugin_fetch("/gibt/es/nicht", TOKEN, std::nullopt);
  EXPECT_EQ(unbekannt.status, 404);
  EXPECT_TRUE(konsole.download().ok());
  const Dienst ueber_namen("https://localhost:" + std::to_string(d.port()) + API_PFAD, d.basis_url(),
                           d.zertifikate().ca_pem.string());
  EXPECT_TRUE(ueber_namen.get_json(dienst_pfade::STATUS, TOKEN).ok()) << "the certificate names localhost too";
}

// Follows orders from the console's send function through the queue into the following runs. The
// first run is already under way when they arrive, so the earliest order becomes the mission of
// run 2.
TEST_F(DemoDienstTest, AuftraegeBekommenPlaetzeUndWerdenDieMissionDerNaechstenLaeufe) {
  DemoDienst d(test_konfiguration(home));
  const Dienst konsole = konsole_fuer(d);
  GeteilterZustand zustand;
  zustand.token.setzen(TOKEN);
  const std::string auftraege[] = {"Prüfe die Heizkosten für März", "Schreib ein Gedicht über Öl & Süßes",
                                   "Dritter Auftrag"};
  for (std::size_t i = 0; i < std::size(auftraege); ++i) {
    // Each call returns before the next order is sent, and the swarm stands still meanwhile, so
    // the places are exactly 1, 2 and 3.
    const SendeAusgang a = AuftragZeile::_senden_thread(konsole, zustand, auftraege[i]);
    EXPECT_TRUE(a.ok);
    EXPECT_EQ(a.msg, "in Queue (Platz " + std::to_string(i + 1) + ") ✓");
  }
  EXPECT_NE(schwarm_modell(holen(konsole, dienst_pfade::STATUS)).status_text.find(" · 3 in Queue"), std::string::npos);

  // Three ways of having no usable text: only white space, a missing field and a number instead of
  // a string. The queue counts below would be too high if one of them had been accepted.
  for (const Json& leer : {Json{{"text", "  \n "}}, Json{{"anders", "x"}}, Json{{"text", 5}}}) {
    const Ergebnis r = konsole.post_json(dienst_pfade::AUFTRAG, TOKEN, leer);
    EXPECT_TRUE(r.ist_status() && r.status == 400) << leer.dump();
  }

  bis_lauf(d, 2);
  Json status = holen(konsole, dienst_pfade::STATUS);
  EXPECT_EQ(status["mission"], auftraege[0]);
  // Three orders were waiting and run 2 took the first, which leaves two; run 3 takes the second
  // and leaves one. This also proves that orders are served in the sequence they came.
  EXPECT_EQ(status["queue_offen"], 2);
  const Json autobahn = holen(konsole, dienst_pfade::AUTOBAHN);
  EXPECT_EQ(autobahn["aufgabe"], auftraege[0]);
  EXPECT_EQ(autobahn["turns"][0]["city"], "Queue");

  bis_lauf(d, 3);
  status = holen(konsole, dienst_pfade::STATUS);
  EXPECT_EQ(status["mission"], auftraege[1]);
  EXPECT_EQ(status["queue_offen"], 1);
}

TEST_F(DemoDienstTest, SchluesselWerdenGespeichertAberNirgendsGezeigt) {
  DemoDienst d(test_konfiguration(home));
  const Dienst konsole = konsole_fuer(d);
  const std::string geheim = "nv-geheim-4711";

  // This test saves only the nvidia key, so the other three sources in the expected text were
  // active from the start.
  const Meldung gespeichert = key_speichern_meldung(
      konsole.post_json(dienst_pfade::KEY, TOKEN, Json{{"provider", "nvidia"}, {"key", geheim}}), "nvidia");
  EXPECT_EQ(gespeichert.farbe, SIGNAL);
  EXPECT_EQ(gespeichert.text, "✓ nvidia gespeichert. Aktive Quellen: groq, nvidia, google, cerebras");

  const ProviderListe liste = provider_liste(holen(konsole, dienst_pfade::KEYS));
  // If the name is absent, the distance equals the size of namen. The ASSERT then stops the test
  // before that index is used on zeilen, which is expected to run parallel to namen.
  const auto nvidia = std::find(liste.namen.begin(), liste.namen.end(), "nvidia") - liste.namen.begin();
  ASSERT_LT(static_cast<std::size_t>(nvidia), liste.zeilen.size());
  EXPECT_EQ(liste.zeilen[nvidia].hinweis, "aktiv");

  const Meldung unbekannt = key_speichern_meldung(
      konsole.post_json(dienst_pfade::KEY, TOKEN, Json{{"provider", "acme"}, {"key", "k"}}), "acme");
  EXPECT_EQ(unbekannt.text, "Unbekannter Provider (400)");
  const Ergebnis ohne_key = konsole.post_json(dienst_pfade::KEY, TOKEN, Json{{"provider", "groq"}, {"key", " "}});
  EXPECT_TRUE(ohne_key.ist_status() && ohne_key.status == 400);

  // The search runs over the whole serialised document, so the key would be found in whatever
  // field it turned up.
  for (const DienstPfad& e : {dienst_pfade::STATUS, dienst_pfade::AUTOBAHN, dienst_pfade::KEYS}) {
    EXPECT_EQ(json_schreiben(holen(konsole, e)).find(geheim), std::string::npos) << e.pfad;
  }
}

TEST_F(DemoDienstTest, NeueVersionBietetDieGelieferteDateiMitIhrerPruefsummeAn) {
  const std::filesystem::path exe = home.pfad() / "TandrelClient";
  const std::string inhalt(1'000'000, 'x');
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the service is built.
  std::ofstream(exe, std::ios::binary) << inhalt;
  Konfiguration k = test_konfiguration(home);
  k.neue_version = true;
  k.exe_datei = exe;
  DemoDienst d(k);
  const Dienst konsole = konsole_fuer(d);

  const UpdateMetaErgebnis meta = update_meta_lesen(holen(konsole, dienst_pfade::UPDATE_META));
  ASSERT_TRUE(meta.meta) << meta.meldung;
  EXPECT_EQ(meta.meta->version, VERSION + 1);
  EXPECT_EQ(meta.meta->sha256, sha256_hex(inhalt));
  EXPECT_TRUE(pruef_anzeige(*meta.meta, VERSION).knopf_zeigen);
  const Ergebnis download = konsole.download();
  ASSERT_TRUE(download.ok()) << download.meldung;
  EXPECT_EQ(download.bytes, inhalt);

  // The same download under a digest that is not its own, for the test of the refusal.
  k.falsche_pruefsumme = true;
  // k still carries the newer version and the same file, so the digest is the only setting that
  // differs from the first service.
  DemoDienst falsch(k);
  const Dienst andere_konsole = konsole_fuer(falsch);
  const UpdateMetaErgebnis falsche_meta = update_meta_lesen(holen(andere_konsole, dienst_pfade::UPDATE_META));
  ASSERT_TRUE(falsche_meta.meta) << falsche_meta.meldung;
  EXPECT_TRUE(pruef_anzeige(*falsche_meta.meta, VERSION).knopf_zeigen);
  // The false digest has the length of a real one, so it passes as well-formed and can be told
  // apart only by comparing it with the downloaded bytes.
  EXPECT_EQ(falsche_meta.meta->sha256.size(), sha256_hex(inhalt).size());
  EXPECT_NE(falsche_meta.meta->sha256, sha256_hex(inhalt));
  EXPECT_EQ(andere_konsole.download().bytes, inhalt);

  k.exe_datei = home.pfad() / "fehlt";
  // The braces matter: DemoDienst(k) as a statement would declare a new variable named k instead
  // of building a service from the configuration.
  EXPECT_THROW(DemoDienst{k}, std::runtime_error);
}

// The second service has a home of its own, so the port is all that the two have in common. Its
// constructor must throw, and the first service must go on answering afterwards.
TEST_F(DemoDienstTest, EinBelegterPortWirdNichtGeteilt) {
  DemoDienst erster(test_konfiguration(home));
  TempHome anderes;
  Konfiguration k = test_konfiguration(anderes);
  k.port = erster.port();
  EXPECT_THROW(DemoDienst{k}, std::runtime_error);
  EXPECT_TRUE(konsole_fuer(erster).get_json(dienst_pfade::STATUS, TOKEN).ok());
}

// What a plain HTTPS client receives for one GET: the announced length, the body
// bytes that arrived, and whether the exchange failed.
struct Roh {
  bool fehler = false;
  std::string laenge;
  std::string body;
};

// The console reports a broken exchange only as a failure. This client collects the body piece by
// piece, so what arrived before the break can still be examined.
Roh roh_holen(const DemoDienst& d, const std::string& pfad) {
  httplib::SSLClient client("127.0.0.1", d.port());
  client.set_ca_cert_path(d.zertifikate().ca_pem.string());
  client.enable_server_certificate_verification(true);
  // Only guards against a hang: every answer here ends from the service's side.
  client.set_read_timeout(20, 0);
  Roh roh;
  const auto r = client.Get(
      pfad, httplib::Headers{{"X-Token", TOKEN}},
      [&](const httplib::Response& kopf) {
        // The head is handed over before the body, so the announced length is kept even if the
        // transfer breaks off later.
        roh.laenge = kopf.get_header_value("Content-Length");
        return true;
      },
      [&](const char* daten, std::size_t n) {
        roh.body.append(daten, n);
        return true;
      });
  roh.fehler = !r;
  return roh;
}

// Each case starts a service with one fault and reads all five documents: the faulty path goes to
// the case's own check, the others must succeed. A fault that spreads to another path therefore
// fails here too.
TEST_F(DemoDienstTest, JedeStoerungTrifftNurIhrenPfad) {
  struct Fall {
    const char* name;
    std::function<void(Konfiguration&)> setzen;
    const char* pfad;  // below the API; every other endpoint must answer as usual
    std::function<void(const DemoDienst&, const Ergebnis&)> pruefen;
  };
  // The settings are keyed by the full path including the API prefix, while pfad holds only the
  // part below it, as the console's endpoints do.
  const Fall faelle[] = {
      {"status", [](Konfiguration& k) { k.status["/tandrel-api/autobahn"] = 503; }, "/autobahn",
       [](const DemoDienst&, const Ergebnis& r) { EXPECT_TRUE(r.ist_status() && r.status == 503) << r.meldung; }},
      {"status 401 trotz Token", [](Konfiguration& k) { k.status["/tandrel-api/status"] = 401; }, "/status",
       [](const DemoDienst&, const Ergebnis& r) { EXPECT_TRUE(r.ist_status() && r.status == 401) << r.meldung; }},
      {"kaputtes UTF-8", [](Konfiguration& k) { k.kaputtes_utf8.insert("/tandrel-api/status"); }, "/status",
       [](const DemoDienst& d, const Ergebnis& r) {
         EXPECT_FALSE(r.ok());
         EXPECT_FALSE(r.ist_status());
         EXPECT_EQ(r.meldung, JSON_TEXT_UTF8);
         // This is a second request to the same path, so the fault has to hit again and not just
         // the first time.
         const Roh roh = roh_holen(d, "/tandrel-api/status");
         EXPECT_NE(roh.body.find(KAPUTTES_UTF8), std::string::npos);
         EXPECT_NE(roh.body.find("{\"phase\": \"" + std::string(KAPUTTES_UTF8)), std::string::npos)
             << "inside the first text value";
       }},
      // The service ends the stall itself after a moment, so neither client
      // needs a time-out of its own to see it.
      {"stockt",
       [](Konfiguration& k) {
         k.stockt.insert("/tandrel-api/belegschaft");
         k.stock_dauer = 300ms;
       },
       "/belegschaft",
       [](const DemoDienst& d, const Ergebnis& r) {
         EXPECT_FALSE(r.ok());
         EXPECT_FALSE(r.ist_status());
         const Roh roh = roh_holen(d, "/tandrel-api/belegschaft");
         EXPECT_TRUE(roh.fehler);
         // An empty length would make std::stoul throw, so the check ends here in that case. The
         // division rounds down: of 1001 announced bytes, 500 must arrive.
         ASSERT_FALSE(roh.laenge.empty());
         EXPECT_EQ(roh.body.size(), std::stoul(roh.laenge) / 2) << "the head and half the body";
       }},
      {"abbruch", [](Konfiguration& k) { k.abbruch.insert("/tandrel-api/keys"); }, "/keys",
       [](const DemoDienst& d, const Ergebnis& r) {
         EXPECT_FALSE(r.ok());
         EXPECT_FALSE(r.ist_status());
         const Roh roh = roh_holen(d, "/tandrel-api/keys");
         EXPECT_TRUE(roh.fehler);
         // Unlike the stall, this fault strikes before the head: there is neither a length nor a
         // body, only the failed exchange.
         EXPECT_TRUE(roh.laenge.empty() && roh.body.empty()) << "no byte of an answer";
       }},
  };
  const DienstPfad alle[] = {dienst_pfade::STATUS, dienst_pfade::AUTOBAHN, dienst_pfade::BELEGSCHAFT,
                             dienst_pfade::KEYS, dienst_pfade::UPDATE_META};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // A fresh home for each case keeps data left by one service from reaching the next.
    TempHome eigenes;
    Konfiguration k = test_konfiguration(eigenes);
    f.setzen(k);
    DemoDienst d(k);
    Dienst konsole = konsole_fuer(d);
    for (const DienstPfad& e : alle) {
      const Ergebnis r = konsole.get_json(e, TOKEN);
      if (std::string(e.pfad) == f.pfad) {
        f.pruefen(d, r);
      } else {
        EXPECT_TRUE(r.ok()) << e.pfad << ": " << r.meldung;
      }
    }
  }
}

TEST_F(DemoDienstTest, LangsamVerzoegertJedeAntwort) {
  Konfiguration k = test_konfiguration(home);
  k.langsam = 300ms;
  DemoDienst d(k);
  const Dienst konsole = konsole_fuer(d);
  for (const DienstPfad& e : {dienst_pfade::STATUS, dienst_pfade::KEYS}) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(konsole.get_json(e, TOKEN).ok());
    // Only the lower bound is checked, so a busy machine that answers later still passes. The
    // clock is a steady one, which changes to the system time do not affect.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms) << e.pfad;
  }
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(konsole.download().ok());
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
}

}  // namespace
}  // namespace tandrel::demo
