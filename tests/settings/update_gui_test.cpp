// The version check and the download against the HTTPS test server, with the
// restart step replaced by a recorder.

#include <algorithm>
#include <fstream>

#include "settings/update_datei.hpp"
#include "support/server_fixture.hpp"
#include "ui/aussehen.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* META = "/tandrel-api/update_meta";
constexpr const char* EXE = "/tandrel/TandrelClient";

class UpdateTest : public ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    konfig.exe = home.pfad() / "TandrelClient";
    konfig.neustart = [this](const NeustartDateien& d) {
      gestartet.push_back(d);
      if (neustart_fehler) throw std::runtime_error("Start fehlgeschlagen: kein sh");
    };
  }
  Einstellungen& e() { return app->einstellungen(); }
  std::string meldung() { return cget(e().upd_msg, "-text"); }
  std::string farbe() { return cget(e().upd_msg, "-foreground"); }
  bool knopf_da() {
    const auto slaves = tk->rufe_liste({"pack", "slaves", tk->rufe({"winfo", "parent", e().update_btn})});
    return std::count(slaves.begin(), slaves.end(), e().update_btn) == 1;
  }
  void pruefen_und_warten() {
    e()._update_pruefen();
    EXPECT_EQ(meldung(), "prüfe…");
    ASSERT_TRUE(warte_bis(*tk, [&] { return meldung() != "prüfe…"; }));
  }
  void meta(const std::string& json) { server.setze_json("GET", META, json); }
  // Offers version 375 with the digest of the given bytes, served at EXE.
  void angebot(const std::string& bytes, const std::string& digest) {
    meta(R"({"version": 375, "sha256": ")" + digest + R"("})");
    server.setze("GET", EXE, Antwort{.body = bytes});
  }
  void laden_und_warten() {
    e()._update_laden();
    ASSERT_TRUE(warte_bis(*tk, [&] { return meldung().rfind("lade Update…", 0) != 0; })) << meldung();
  }
  std::filesystem::path neu() { return home.pfad() / "TandrelClient_neu"; }

  std::vector<NeustartDateien> gestartet;
  bool neustart_fehler = false;
};

TEST_F(UpdateTest, AusgaengeDerPruefung) {
  struct Fall {
    const char* name;
    Antwort antwort;
    const char* text;
    const char* farbe;
    bool knopf;
  };
  const auto json = [](const char* body) {
    return Antwort{.body = body, .headers = {{"Content-Type", "application/json"}}};
  };
  const Fall faelle[] = {
      {"gleich", json(R"({"version": 374, "sha256": "ab"})"), "Du hast die neueste Version (v374).", DIM, false},
      {"ohne Hash", json(R"({"version": 375})"), "Update verfügbar, aber kein Hash — gesperrt.", ALARM, false},
      {"leerer Hash", json(R"({"version": 375, "sha256": " "})"), "Update verfügbar, aber kein Hash — gesperrt.",
       ALARM, false},
      {"als Text", json(R"({"version": " 375 ", "sha256": " AB "})"),
       "Neue Version v375 verfügbar (installiert: v374).", SIGNAL, true},
      {"Bruch", json(R"({"version": 375.9, "sha256": "ab"})"), "Neue Version v375 verfügbar (installiert: v374).",
       SIGNAL, true},
      {"true", json(R"({"version": true, "sha256": "ab"})"), "Du hast die neueste Version (v374).", DIM, false},
      {"null", json(R"({"version": null})"), "Prüfen fehlgeschlagen: version ist keine ganze Zahl", ALARM, false},
      {"401", Antwort{.status = 401}, "Schlüssel falsch/fehlt", ALARM, false},
      {"500", Antwort{.status = 500}, "Prüfen fehlgeschlagen (500)", ALARM, false},
      {"abgewiesen", Antwort{.reset = true}, nullptr, ALARM, false},
  };
  starten();
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // A fresh window for each case: the button, once shown, stays in its window.
    app->_einstellungen();
    server.setze("GET", META, f.antwort);
    pruefen_und_warten();
    if (f.text) {
      EXPECT_EQ(meldung(), f.text);
    } else {
      EXPECT_EQ(meldung().rfind("Prüfen fehlgeschlagen: ", 0), 0u) << meldung();
    }
    EXPECT_EQ(farbe(), f.farbe);
    EXPECT_EQ(knopf_da(), f.knopf);
    rufe({"destroy", *e()._win});
  }
  // No token needed: the check went out with an empty one.
  for (const Anfrage& a : server.anfragen()) EXPECT_EQ(a.pfad, META);
}

TEST_F(UpdateTest, KnopfEinmalUndNeuesFensterVergisstDenHash) {
  starten();
  app->_einstellungen();
  meta(R"({"version": 375, "sha256": "ab"})");
  pruefen_und_warten();
  pruefen_und_warten();
  EXPECT_TRUE(knopf_da());
  EXPECT_EQ(e().erwarteter_hash(), "ab");
  rufe({"destroy", *e()._win});
  app->_einstellungen();
  EXPECT_EQ(e().erwarteter_hash(), "");
  EXPECT_FALSE(knopf_da());
}

// An offer holds only until the next check: one that offers nothing hides the
// button and leaves no digest, so nothing it vouched for can be installed.
TEST_F(UpdateTest, PruefungOhneAngebotNimmtKnopfUndHashZurueck) {
  konfig.verteilt = true;
  const std::string bytes(MIN_UPDATE_BYTES, 'z');
  const std::string digest = sha256_hex(bytes);
  server.setze("GET", EXE, Antwort{.body = bytes});
  const auto json = [](const std::string& body) {
    return Antwort{.body = body, .headers = {{"Content-Type", "application/json"}}};
  };
  struct Fall {
    const char* name;
    Antwort zweite;
  };
  const Fall faelle[] = {
      {"aktuell, mit dem Hash des Downloads", json(R"({"version": 374, "sha256": ")" + digest + R"("})")},
      {"neuer, ohne Hash", json(R"({"version": 999999})")},
      {"Status 500", Antwort{.status = 500}},
      {"unlesbar", json(R"({"version": null, "sha256": ")" + digest + R"("})")},
  };
  const auto sichtbar = [&] {
    rufe({"update"});
    return rufe({"winfo", "ismapped", e().update_btn}) == "1";
  };
  starten();
  app->_einstellungen();
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    meta(R"({"version": 999999, "sha256": ")" + digest + R"("})");
    pruefen_und_warten();
    ASSERT_TRUE(sichtbar());
    server.setze("GET", META, f.zweite);
    pruefen_und_warten();
    EXPECT_FALSE(sichtbar());
    EXPECT_FALSE(knopf_da());
    EXPECT_EQ(e().erwarteter_hash(), "");
    // Even a press that reached the download finds no digest to accept.
    laden_und_warten();
    EXPECT_EQ(meldung(), "Update fehlgeschlagen: Prüfsumme stimmt nicht — Update verworfen");
  }
  EXPECT_TRUE(gestartet.empty());
}

TEST_F(UpdateTest, OhneVerteilteFassungKeinDownload) {
  starten();
  app->_einstellungen();
  e()._update_laden();
  EXPECT_EQ(meldung(), "Auto-Update nur in der .exe. Bitte lade das Programm neu von der Download-Seite.");
  EXPECT_EQ(farbe(), FAINT);
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(server.anfragen().empty());
}

TEST_F(UpdateTest, GroesseUndPruefsumme) {
  konfig.verteilt = true;
  const std::string genau(MIN_UPDATE_BYTES, 'x');
  const std::string knapp(MIN_UPDATE_BYTES - 1, 'x');
  struct Fall {
    const char* name;
    std::string bytes;
    std::string digest;
    const char* text;
  };
  const Fall faelle[] = {
      {"ein Byte zu wenig", knapp, sha256_hex(knapp), "Update fehlgeschlagen: Download zu klein"},
      {"falsche Prüfsumme", genau, sha256_hex(knapp),
       "Update fehlgeschlagen: Prüfsumme stimmt nicht — Update verworfen"},
  };
  starten();
  app->_einstellungen();
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    std::ofstream(neu()) << "von früher";
    angebot(f.bytes, f.digest);
    pruefen_und_warten();
    laden_und_warten();
    EXPECT_EQ(meldung(), f.text);
    EXPECT_EQ(farbe(), ALARM);
    EXPECT_FALSE(std::filesystem::exists(neu()));
  }
  server.setze("GET", EXE, Antwort{.status = 404});
  laden_und_warten();
  EXPECT_EQ(meldung(), "Update fehlgeschlagen: HTTP 404");
  EXPECT_TRUE(gestartet.empty());
  // The download sends no token.
  for (const Anfrage& a : server.anfragen()) {
    if (a.pfad == EXE) {
      EXPECT_EQ(a.headers.count("x-token"), 0u);
    }
  }
}

TEST_F(UpdateTest, GepruefterDownloadStartetDenNeustartUndEndet) {
  konfig.verteilt = true;
  const std::string genau(MIN_UPDATE_BYTES, 'z');
  angebot(genau, sha256_hex(genau));
  tk->uhr_anhalten();
  starten();
  app->_einstellungen();
  pruefen_und_warten();
  laden_und_warten();
  EXPECT_EQ(meldung(), "Update geladen — starte neu…");
  EXPECT_EQ(farbe(), SIGNAL);
  ASSERT_EQ(gestartet.size(), 1u);
  EXPECT_EQ(gestartet[0].exe, konfig.exe);
  EXPECT_EQ(gestartet[0].neu, neu());
  std::ifstream ein(neu(), std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(ein), {}), genau);
  // The console closes one second later on the test's clock, also with the
  // settings window gone.
  rufe({"destroy", *e()._win});
  tk->vorspulen(999ms);
  EXPECT_TRUE(tk->hauptfenster_da());
  tk->vorspulen(1ms);
  EXPECT_FALSE(tk->hauptfenster_da());
}

TEST_F(UpdateTest, StartFehlerLaesstDieDateiLiegen) {
  konfig.verteilt = true;
  neustart_fehler = true;
  const std::string genau(MIN_UPDATE_BYTES, 'z');
  angebot(genau, sha256_hex(genau));
  tk->uhr_anhalten();
  starten();
  app->_einstellungen();
  pruefen_und_warten();
  laden_und_warten();
  EXPECT_EQ(meldung(), "Update-Start fehlgeschlagen: Start fehlgeschlagen: kein sh");
  EXPECT_EQ(farbe(), ALARM);
  EXPECT_TRUE(std::filesystem::exists(neu()));
  // No close is due: well past the second a started update waits, the console is still there.
  tk->vorspulen(10s);
  EXPECT_TRUE(tk->hauptfenster_da());
}

TEST_F(UpdateTest, PruefungWaehrendDesDownloadsUndZweiterDownload) {
  konfig.verteilt = true;
  const std::string genau(MIN_UPDATE_BYTES, 'q');
  angebot(genau, sha256_hex(genau));
  // The body is held until the second check has ended.
  server.setze("GET", EXE, Antwort{.body = genau, .schranke = "body"});
  starten();
  app->_einstellungen();
  pruefen_und_warten();
  e()._update_laden();
  e()._update_laden();
  EXPECT_EQ(meldung(), "Update wird bereits geladen…");
  // A check that ends without a digest empties it before the body arrives.
  meta(R"({"version": 375})");
  e()._update_pruefen();
  // The held download may still report its progress meanwhile.
  ASSERT_TRUE(warte_bis(*tk, [&] {
    const std::string m = meldung();
    return m != "prüfe…" && m.rfind("lade Update…", 0) != 0;
  })) << meldung();
  server.oeffne("body");
  ASSERT_TRUE(warte_bis(*tk, [&] { return meldung().rfind("Update fehlgeschlagen", 0) == 0; })) << meldung();
  EXPECT_EQ(meldung(), "Update fehlgeschlagen: Prüfsumme stimmt nicht — Update verworfen");
  EXPECT_FALSE(std::filesystem::exists(neu()));
  size_t downloads = 0;
  for (const Anfrage& a : server.anfragen()) downloads += a.pfad == EXE;
  EXPECT_EQ(downloads, 1u);
}

}  // namespace
}  // namespace tandrel::test
