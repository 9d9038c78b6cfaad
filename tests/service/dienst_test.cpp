// The service exchange against a real HTTPS server on loopback with its own
// certificate authority.

#include "service/dienst.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "support/test_ca.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// Checks Dienst end to end: a test registers answers by method and path, sends through dienst,
// then compares the returned Ergebnis with the requests the server recorded. The beobachter hook
// runs before each transfer. The default one logs the TransferAuftrag in gesehen, while tests that
// need other limits replace it and change the order in place, which also ends the logging. Tests
// of kept connections pass the same EigeneVerbindung to several calls and tell connections apart
// by the client port the server saw. The time-limit tests reuse this fixture and partly go below
// Dienst, straight to uebertragen.
class DienstTest : public ::testing::Test {
 protected:
  // The hook captures the fixture, not the local d, so it stays valid when d is returned. Services
  // made here therefore share one gesehen and must not outlive the fixture.
  Dienst dienst_fuer(const std::string& basis, const std::filesystem::path& ca = test_zertifikate().ca_pem) {
    Dienst d(basis + "/tandrel-api", basis + "/tandrel", ca.string());
    d.beobachter = [this](const TransferAuftrag& a) { gesehen.push_back(a); };
    return d;
  }
  // Names are looked up in lower case. A missing header gives a visible marker instead of an empty
  // string, so one comparison covers both "has this value" and "was not sent".
  std::string kopf(const Anfrage& a, const std::string& name) {
    auto it = a.headers.find(name);
    return it == a.headers.end() ? "<fehlt>" : it->second;
  }

  TestServer server;
  std::vector<TransferAuftrag> gesehen;
  // Must stay the last member: its initialiser asks server for the address, so server has to be
  // constructed first. The reverse order of destruction also removes dienst and its hook before
  // gesehen.
  Dienst dienst = dienst_fuer(server.basis_url());
};

// Headers that the HTTP client adds on its own; everything else must come from the table.
bool ist_standard(const std::string& name) { return name == "host" || name == "accept" || name == "content-length"; }

// Pins the wire format of each call: method, path, headers, body and limits. The plugin rows also
// show that the method follows from the body (nullopt gives GET, a body gives POST), that a
// missing leading slash is added, and that a plugin body goes out as given.
TEST_F(DienstTest, JederDienstPfadSendetGenauSeineAnfrage) {
  struct Fall {
    const char* name;
    std::function<Ergebnis()> senden;
    const char* methode;
    const char* pfad;
    // Checked in both directions below: each of these must arrive with its value, and nothing else
    // may arrive except the client's standard headers.
    std::vector<std::pair<std::string, std::string>> kopfzeilen;  // lower-case names
    const char* body;
    std::chrono::seconds zeitlimit;
  };
  // The non-ASCII character makes sure that the token's bytes reach the server unchanged, since
  // the received header is compared with this same string.
  const std::string tok = "t0k-ü";
  const std::vector<std::pair<std::string, std::string>> get_kopf = {{"x-token", tok},
                                                                     {"user-agent", "Tandrel-Client"}};
  const std::vector<std::pair<std::string, std::string>> post_kopf = {
      {"content-type", "application/json"}, {"x-token", tok}, {"user-agent", "Tandrel-Client"}};
  const Fall faelle[] = {
      {"status", [&] { return dienst.get_json(dienst_pfade::STATUS, tok); }, "GET", "/tandrel-api/status", get_kopf, "",
       8s},
      {"autobahn", [&] { return dienst.get_json(dienst_pfade::AUTOBAHN, tok); }, "GET", "/tandrel-api/autobahn",
       get_kopf, "", 8s},
      {"belegschaft", [&] { return dienst.get_json(dienst_pfade::BELEGSCHAFT, tok); }, "GET",
       "/tandrel-api/belegschaft", get_kopf, "", 8s},
      {"keys", [&] { return dienst.get_json(dienst_pfade::KEYS, tok); }, "GET", "/tandrel-api/keys", get_kopf, "", 8s},
      {"update_meta", [&] { return dienst.get_json(dienst_pfade::UPDATE_META, tok); }, "GET",
       "/tandrel-api/update_meta", get_kopf, "", 8s},
      {"auftrag",
       [&] {
         return dienst.post_json(dienst_pfade::AUFTRAG, tok, Json{{"text", "Grüße 🙂 \"x\"\n"}});
       },
       "POST", "/tandrel-api/auftrag", post_kopf, R"({"text": "Gr\u00fc\u00dfe \ud83d\ude42 \"x\"\n"})", 10s},
      {"chat",
       [&] {
         return dienst.post_json(dienst_pfade::CHAT, tok, Json{{"text", "hallo"}});
       },
       "POST", "/tandrel-api/chat", post_kopf, R"({"text": "hallo"})", 20s},
      {"key",
       [&] {
         return dienst.post_json(dienst_pfade::KEY, tok, Json{{"provider", "groq"}, {"key", "gsk_→"}});
       },
       "POST", "/tandrel-api/key", post_kopf, R"({"provider": "groq", "key": "gsk_\u2192"})", 10s},
      {"download",
       [&] { return dienst.download(); },
       "GET",
       "/tandrel/TandrelClient",
       {{"user-agent", "Tandrel-Client"}},
       "",
       180s},
      {"plugin get",
       [&] { return dienst.plugin_fetch("/modul/daten", tok, std::nullopt); },
       "GET",
       "/tandrel-api/modul/daten",
       {{"x-token", tok}, {"content-type", "application/json"}},
       "",
       15s},
      {"plugin post",
       [&] { return dienst.plugin_fetch("modul", tok, R"([1, "\u00e4"])"); },
       "POST",
       "/tandrel-api/modul",
       {{"x-token", tok}, {"content-type", "application/json"}},
       R"([1, "\u00e4"])",
       15s},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // Forgets the requests recorded so far, so that exactly one is expected per row. Registered
    // answers stay in place; GestoerteEigeneVerbindungWirdGeschlossen relies on that. gesehen
    // belongs to the fixture and needs its own clearing.
    server.leeren();
    gesehen.clear();
    server.setze_json(f.methode, f.pfad, R"({"ok": true})");
    Ergebnis e = f.senden();
    EXPECT_TRUE(e.ok()) << e.meldung;
    std::vector<Anfrage> anfragen = server.anfragen();
    ASSERT_EQ(anfragen.size(), 1u);
    const Anfrage& a = anfragen[0];
    EXPECT_EQ(a.methode, f.methode);
    EXPECT_EQ(a.ziel, f.pfad);
    EXPECT_EQ(a.body, f.body);
    for (const auto& [name, wert] : f.kopfzeilen) EXPECT_EQ(kopf(a, name), wert) << name;
    // The reverse check: a header that is neither standard nor in the row fails. A content-type on
    // the status GET would be caught here, as would a token on the download.
    for (const auto& [name, wert] : a.headers) {
      bool erwartet = ist_standard(name);
      for (const auto& k : f.kopfzeilen) erwartet = erwartet || k.first == name;
      EXPECT_TRUE(erwartet) << "unerwartete Kopfzeile " << name;
    }
    ASSERT_EQ(gesehen.size(), 1u);
    EXPECT_EQ(gesehen[0].zeitlimit, std::chrono::duration_cast<std::chrono::milliseconds>(f.zeitlimit));
    // JSON answers have an overall bound; the download a least rate instead.
    const bool ist_download = std::string(f.name) == "download";
    // The expected bound is derived from the observed time-out, so a change of the factor needs no
    // change here. The time-out itself is pinned to the table just above.
    EXPECT_EQ(gesehen[0].gesamtlimit, ist_download ? 0ms : JSON_GESAMTLIMIT_FAKTOR * gesehen[0].zeitlimit);
    EXPECT_EQ(gesehen[0].mindestrate, ist_download ? DOWNLOAD_MINDESTRATE : 0u);
  }
}

// Only a non-empty, valid UTF-8 JSON document within the size limit counts as success. The status
// is filled in for status errors alone: a 204 is reported as an empty answer with status 0, not as
// HTTP 204.
TEST_F(DienstTest, AntwortWirdStrengGelesen) {
  struct Fall {
    const char* name;
    Antwort antwort;
    Ergebnis::Art art;
    int status;
    // An empty string matches any message, because only this many characters are compared. The row
    // "kein json" uses that to leave the parser's wording open.
    std::string meldung;  // expected start of the message
  };
  // Ten bytes over the limit and nothing but spaces, so the text is no JSON either. The expected
  // message shows that the size is reported, not a parse error.
  const std::string zu_gross(MAX_JSON_BYTES + 10, ' ');
  const Fall faelle[] = {
      {"objekt", {.body = R"({"b": 1, "a": 2})"}, Ergebnis::Art::erfolg, 0, ""},
      {"liste", {.body = "[1, 2]"}, Ergebnis::Art::erfolg, 0, ""},
      {"401 mit body", {.status = 401, .body = R"({"detail": "x"})"}, Ergebnis::Art::status_fehler, 401, "HTTP 401"},
      {"500", {.status = 500, .body = "kaputt"}, Ergebnis::Art::status_fehler, 500, "HTTP 500"},
      {"204 leer", {.status = 204}, Ergebnis::Art::anderer_fehler, 0, "leere Antwort"},
      {"leer", {.body = ""}, Ergebnis::Art::anderer_fehler, 0, "leere Antwort"},
      {"kein json", {.body = "<html>"}, Ergebnis::Art::anderer_fehler, 0, ""},
      {"ungültiges utf-8", {.body = "{\"a\": \"\xff\"}"}, Ergebnis::Art::anderer_fehler, 0, "ungültiges UTF-8"},
      {"bom", {.body = "\xEF\xBB\xBF{}"}, Ergebnis::Art::anderer_fehler, 0, "UTF-8-BOM nicht erlaubt"},
      {"zu groß", {.body = zu_gross}, Ergebnis::Art::anderer_fehler, 0, "Antwort zu groß"},
      {"reset", {.reset = true}, Ergebnis::Art::anderer_fehler, 0, "Verbindung abgebrochen"},
      {"401 mit unmöglicher Länge",
       {.roh = RohAntwort{.teile = {"HTTP/1.1 401 Unauthorized\r\nContent-Length: 18446744073709551616\r\n\r\nx"}}},
       Ergebnis::Art::status_fehler, 401, "HTTP 401"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    server.setze("GET", "/tandrel-api/status", f.antwort);
    Ergebnis e = dienst.get_json(dienst_pfade::STATUS, "tok");
    EXPECT_EQ(e.art, f.art) << e.meldung;
    EXPECT_EQ(e.status, f.status);
    EXPECT_EQ(e.meldung.substr(0, f.meldung.size()), f.meldung);
    // Gives the rows with an empty expected start a check of their own: a failure has to come with
    // some text.
    if (f.art != Ergebnis::Art::erfolg) {
      EXPECT_FALSE(e.meldung.empty());
    }
  }
}

TEST_F(DienstTest, MitgliederBehaltenIhreReihenfolge) {
  server.setze_json("GET", "/tandrel-api/belegschaft", R"({"z": 1, "a": {"y": 2, "b": 3}})");
  Ergebnis e = dienst.get_json(dienst_pfade::BELEGSCHAFT, "tok");
  ASSERT_TRUE(e.ok());
  // A container that sorts its keys would put "a" before "z" and "b" before "y". Input and output
  // also agree in spacing, so the strings can be compared as a whole.
  EXPECT_EQ(json_schreiben(e.wert), R"({"z": 1, "a": {"y": 2, "b": 3}})");
}

TEST_F(DienstTest, GrosseAntwortBelegtNurIhreAngekuendigteLaenge) {
  // Megabytes arrive in many pieces; with the announced length the body holds
  // exactly its size instead of what growing piece by piece left over.
  std::string body = "{\"text\": \"" + std::string(3'000'000, 'x') + "\"}";
  server.setze_json("GET", "/tandrel-api/status", body);
  Ergebnis e = dienst.get_roh(dienst_pfade::STATUS, "tok");
  ASSERT_TRUE(e.ok()) << e.meldung;
  EXPECT_EQ(e.bytes, body);
  // The body has 3,000,012 bytes: 10 before the text, 3,000,000 of text and 2 after it. A buffer
  // grown in steps would usually end with spare capacity, so equality shows that the announced
  // length was reserved up front and that the buffer was handed on without growing.
  EXPECT_EQ(e.bytes.capacity(), body.size());
}

TEST_F(DienstTest, Status401LiestDenBodyNicht) {
  // The body stalls halfway, for 30 s and beyond a time-out of a minute:
  // reading it would take at least that long, the status alone takes a
  // fraction of a second even in a slow build.
  server.setze("GET", "/tandrel-api/status", {.status = 401, .body = std::string(200000, 'x'), .stockt = true});
  // Raises the 8 s that a status request normally has. With 8 s the stalled body would run into
  // the time-out before the 20 s bound below, and the duration would no longer tell whether the
  // body was being read.
  dienst.beobachter = [](TransferAuftrag& a) { a.zeitlimit = 60s; };
  auto start = std::chrono::steady_clock::now();
  Ergebnis e = dienst.get_json(dienst_pfade::STATUS, "tok");
  EXPECT_TRUE(e.ist_status());
  EXPECT_EQ(e.status, 401);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST_F(DienstTest, VerweigerteVerbindungIstAndererFehler) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adr{};
  adr.sin_family = AF_INET;
  adr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in adr is still 0, so the kernel picks a free one, and getsockname then reads it
  // back. Since listen is never called, a connection to it is refused rather than left waiting.
  bind(s, reinterpret_cast<sockaddr*>(&adr), sizeof adr);
  socklen_t laenge = sizeof adr;
  getsockname(s, reinterpret_cast<sockaddr*>(&adr), &laenge);
  close(s);  // nobody listens on this port any more
  Dienst zu = dienst_fuer("https://127.0.0.1:" + std::to_string(ntohs(adr.sin_port)));
  Ergebnis e = zu.get_json(dienst_pfade::STATUS, "tok");
  EXPECT_EQ(e.art, Ergebnis::Art::anderer_fehler);
  EXPECT_EQ(e.meldung, "keine Verbindung zum Dienst");
}

TEST_F(DienstTest, ZertifikatWirdGeprueft) {
  server.setze_json("GET", "/tandrel-api/status", "{}");
  // Same server and host name as in the passing tests, only the trusted root differs, so the
  // failure can come from the chain alone. The message differs from the one for a wrong host name
  // further down.
  Dienst fremd = dienst_fuer(server.basis_url(), test_zertifikate().fremd_ca_pem);
  EXPECT_EQ(fremd.get_json(dienst_pfade::STATUS, "tok").meldung, "Zertifikat nicht vertrauenswürdig");
  Dienst ohne_extra = dienst_fuer(server.basis_url(), "");
  EXPECT_EQ(ohne_extra.get_json(dienst_pfade::STATUS, "tok").meldung, "Zertifikat nicht vertrauenswürdig");

  TestServer anderer_host("127.0.0.2");
  anderer_host.setze_json("GET", "/tandrel-api/status", "{}");
  Dienst falscher_name = dienst_fuer(anderer_host.basis_url_ip());
  EXPECT_EQ(falscher_name.get_json(dienst_pfade::STATUS, "tok").meldung, "Zertifikat passt nicht zum Host");
  // The handshake fails before any HTTP is sent, so neither the request nor its token reaches a
  // host whose certificate does not match.
  EXPECT_TRUE(anderer_host.anfragen().empty());
}

TEST_F(DienstTest, WeiterleitungInnerhalbDesDienstesBehaeltDenToken) {
  server.setze("GET", "/tandrel-api/status", {.status = 301, .weiterleitung = server.basis_url() + "/neu"});
  server.setze_json("GET", "/neu", R"({"da": 1})");
  Ergebnis e = dienst.get_json(dienst_pfade::STATUS, "geheim");
  ASSERT_TRUE(e.ok()) << e.meldung;
  std::vector<Anfrage> a = server.anfragen();
  ASSERT_EQ(a.size(), 2u);
  // The target has the same scheme, host and port as the first request, and only then does the
  // token travel along. The next test covers the opposite case.
  EXPECT_EQ(kopf(a[1], "x-token"), "geheim");
}

TEST_F(DienstTest, WeiterleitungZuAndererHerkunftSendetKeinenToken) {
  // localhost and 127.0.0.1 are different origins, though one server answers both.
  server.setze("GET", "/tandrel-api/status", {.weiterleitung = server.basis_url_ip() + "/fremd"});
  server.setze_json("GET", "/fremd", R"({"da": 1})");
  Ergebnis e = dienst.get_json(dienst_pfade::STATUS, "geheim");
  ASSERT_TRUE(e.ok()) << e.meldung;
  std::vector<Anfrage> a = server.anfragen();
  ASSERT_EQ(a.size(), 2u);
  EXPECT_EQ(kopf(a[0], "x-token"), "geheim");
  EXPECT_EQ(kopf(a[1], "x-token"), "<fehlt>");
  // Only the token is dropped at the change of origin; the other headers are still sent.
  EXPECT_EQ(kopf(a[1], "user-agent"), "Tandrel-Client");
}

// A kept connection serves only what it was made for: a service trusting other
// roots checks the certificate itself, and a redirect to another origin goes
// over a connection of its own, without the token.
TEST_F(DienstTest, EigeneVerbindungDientNurIhrerHerkunftUndIhrenWurzeln) {
  server.setze_json("GET", "/tandrel-api/status", R"({"da": 1})");
  server.setze("GET", "/tandrel-api/autobahn", {.weiterleitung = server.basis_url_ip() + "/fremd"});
  server.setze_json("GET", "/fremd", R"({"da": 2})");
  EigeneVerbindung verbindung;
  // The second of these two equal calls is the one that can reuse the connection; the port
  // comparison of a[0] and a[1] below proves that it did.
  ASSERT_TRUE(dienst.get_roh(dienst_pfade::STATUS, "geheim", &verbindung).ok());
  ASSERT_TRUE(dienst.get_roh(dienst_pfade::STATUS, "geheim", &verbindung).ok());

  Dienst fremd = dienst_fuer(server.basis_url(), test_zertifikate().fremd_ca_pem);
  Ergebnis e = fremd.get_roh(dienst_pfade::STATUS, "geheim", &verbindung);
  EXPECT_FALSE(e.ok());
  EXPECT_EQ(e.meldung, "Zertifikat nicht vertrauenswürdig");

  ASSERT_TRUE(dienst.get_roh(dienst_pfade::STATUS, "geheim", &verbindung).ok());
  ASSERT_TRUE(dienst.get_roh(dienst_pfade::AUTOBAHN, "geheim", &verbindung).ok());
  std::vector<Anfrage> a = server.anfragen();
  ASSERT_EQ(a.size(), 5u);  // the other roots' request never got through
  // fern_port is the client's port as the server saw it, so equal ports mean the same TCP
  // connection. The order is a[0] and a[1] status, a[2] status after the refused service, a[3]
  // autobahn and a[4] its redirect target. Whether a[2] still uses the connection of a[1] is left
  // open on purpose of the check: only the pairs around it are compared.
  EXPECT_EQ(a[1].fern_port, a[0].fern_port);
  EXPECT_EQ(a[3].fern_port, a[2].fern_port);
  EXPECT_EQ(a[4].pfad, "/fremd");
  EXPECT_NE(a[4].fern_port, a[3].fern_port);
  EXPECT_EQ(kopf(a[4], "x-token"), "<fehlt>");
}

// A kept connection that fails in any way is closed: the server sees the client
// hang up, and the next request goes over a fresh connection.
TEST_F(DienstTest, GestoerteEigeneVerbindungWirdGeschlossen) {
  struct Fall {
    const char* name;
    Antwort antwort;
    std::string meldung;
  };
  const std::string body(64, ' ');
  // The server would hold the stalled body for 600 s, so the client's time-out of 1 s is what ends
  // that case. The rows without a message check only the connection: the redirect even leads to a
  // successful answer.
  const Fall faelle[] = {
      {"stockt", {.body = body, .stockt = true, .stock_dauer = 600s}, "Zeitüberschreitung: keine Daten seit 1 s"},
      {"Reset", {.reset = true}, "Verbindung abgebrochen"},
      {"Status 500", {.status = 500, .body = body}, ""},
      {"Weiterleitung", {.weiterleitung = server.basis_url() + "/tandrel-api/status"}, ""},
  };
  server.setze_json("GET", "/tandrel-api/status", R"({"da": 1})");
  dienst.beobachter = [](TransferAuftrag& a) { a.zeitlimit = 1000ms; };
  EigeneVerbindung verbindung;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    server.leeren();
    server.setze("GET", "/tandrel-api/autobahn", f.antwort);
    // Each round sends a good request, the disturbing one and a good one again. The connection may
    // be left over from the round before, which does no harm because ports are compared within a
    // round only.
    ASSERT_TRUE(dienst.get_roh(dienst_pfade::STATUS, "geheim", &verbindung).ok());
    Ergebnis e = dienst.get_roh(dienst_pfade::AUTOBAHN, "geheim", &verbindung);
    if (!f.meldung.empty()) {
      EXPECT_EQ(e.meldung, f.meldung);
    }
    ASSERT_TRUE(dienst.get_roh(dienst_pfade::STATUS, "geheim", &verbindung).ok());
    const std::vector<Anfrage> a = server.anfragen();
    // Three requests normally, but four for the redirect, whose target is requested as well. That
    // is why the last request is taken with back() and not by index.
    ASSERT_GE(a.size(), 3u);
    EXPECT_EQ(a[1].fern_port, a[0].fern_port);  // the failing request came over the kept one
    EXPECT_NE(a.back().fern_port, a[0].fern_port);
  }
}

TEST_F(DienstTest, WeiterleitungAufHttpUndEndloseKettenWerdenAbgelehnt) {
  TestServerHttp klartext;
  klartext.setze_json("GET", "/x", "{}");
  server.setze("GET", "/tandrel-api/status", {.weiterleitung = klartext.basis_url() + "/x"});
  Ergebnis e = dienst.get_json(dienst_pfade::STATUS, "geheim");
  EXPECT_EQ(e.meldung, "Weiterleitung ohne HTTPS abgelehnt");
  // The refusal has to come before the plain-text request is made, so the token never leaves over
  // HTTP.
  EXPECT_TRUE(klartext.anfragen().empty());

  server.setze("GET", "/tandrel-api/keys", {.weiterleitung = server.basis_url() + "/tandrel-api/keys"});
  EXPECT_EQ(dienst.get_json(dienst_pfade::KEYS, "tok").meldung, "zu viele Weiterleitungen");
  // One request for status is already recorded from the first half. That leaves at most six for
  // keys: the first one and five followed redirects.
  EXPECT_LE(server.anfragen().size(), 7u);
}

TEST_F(DienstTest, PostFolgtKeinerWeiterleitung) {
  server.setze("POST", "/tandrel-api/auftrag", {.status = 307, .weiterleitung = server.basis_url() + "/x"});
  Ergebnis e = dienst.post_json(dienst_pfade::AUFTRAG, "tok", Json{{"text", "a"}});
  // The redirect is handed to the caller as a plain status error. Even 307, which asks for the
  // same method and body again, does not cause a second send.
  EXPECT_TRUE(e.ist_status());
  EXPECT_EQ(e.status, 307);
  EXPECT_EQ(server.anfragen().size(), 1u);
}

TEST_F(DienstTest, TokenMitSteuerzeichenWirdNieGesendet) {
  // A line break inside the value would end the header line and begin another one. The third token
  // needs its explicit length of 3, since a string built from the literal alone would stop at the
  // zero byte after "a".
  for (const std::string& tok : {std::string("a\r\nX-Evil: 1"), std::string("a\nb"), std::string("a\0b", 3)}) {
    Ergebnis e = dienst.get_json(dienst_pfade::STATUS, tok);
    EXPECT_EQ(e.meldung, "Schlüssel enthält Steuerzeichen");
  }
  EXPECT_TRUE(server.anfragen().empty());
}

TEST_F(DienstTest, PluginEndpunktMitOderOhneSchraegstrich) {
  server.setze_json("GET", "/tandrel-api/daten", "[]");
  for (const char* endpunkt : {"daten", "/daten", "//daten"}) {
    EXPECT_TRUE(dienst.plugin_fetch(endpunkt, "", std::nullopt).ok()) << endpunkt;
  }
  ASSERT_EQ(server.anfragen().size(), 3u);
  // However many slashes the endpoint starts with, exactly one separates it from the API base:
  // "daten", "/daten" and "//daten" reach the same path.
  for (const Anfrage& a : server.anfragen()) EXPECT_EQ(a.ziel, "/tandrel-api/daten");
  // The token header goes out even when empty. The test server's HTTP parser
  // drops headers with empty values, so the request as built is checked.
  for (const TransferAuftrag& a : gesehen) {
    EXPECT_EQ(a.kopfzeilen.at(0), (std::pair<std::string, std::string>{"x-token", ""}));
  }
}

TEST_F(DienstTest, DownloadLiefertRoheBytes) {
  // The length of 13 is needed because of the embedded zero byte, and it counts ä as two bytes.
  // The bytes 0xff and 0xfe are not valid UTF-8, so the comparison also shows that a download is
  // not decoded as text.
  const std::string bytes("MZ\x90\x00\xff\xfe binär", 13);
  server.setze("GET", "/tandrel/TandrelClient", {.body = bytes});
  Ergebnis e = dienst.download();
  ASSERT_TRUE(e.ok()) << e.meldung;
  EXPECT_EQ(e.bytes, bytes);

  server.setze("GET", "/tandrel/TandrelClient", {.status = 404, .body = "weg"});
  EXPECT_EQ(dienst.download().status, 404);
}

TEST_F(DienstTest, WeiterleitungMitBodyWirdGefolgt) {
  // Servers commonly send a small HTML page with a redirect; it must not stop it.
  struct Fall {
    int status;
    std::string body;
    std::string ziel;  // Location as sent
  };
  const std::string html = "<html><body>Moved</body></html>";
  const Fall faelle[] = {
      {301, html, server.basis_url() + "/neu"},
      {302, html, "/neu"},
      {303, std::string(200000, 'x'), server.basis_url() + "/neu"},
      {307, html, "neu"},  // relative to /tandrel-api/status
      {308, html, "/neu"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.status);
    server.leeren();
    server.setze("GET", "/tandrel-api/status", {.status = f.status, .body = f.body, .weiterleitung = f.ziel});
    server.setze_json("GET", "/neu", R"({"da": 1})");
    // Reached only by the row with the relative "neu": the last segment of /tandrel-api/status is
    // replaced, which gives /tandrel-api/neu. The other rows end at /neu.
    server.setze_json("GET", "/tandrel-api/neu", R"({"da": 1})");
    Ergebnis e = dienst.get_json(dienst_pfade::STATUS, "geheim");
    ASSERT_TRUE(e.ok()) << e.meldung;
    EXPECT_EQ(e.wert, (Json{{"da", 1}}));
    std::vector<Anfrage> a = server.anfragen();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(kopf(a[1], "x-token"), "geheim");
  }

  // The download takes the same path through redirects. The HTML of the first answer must not end
  // up in front of the program's bytes.
  server.setze("GET", "/tandrel/TandrelClient", {.body = html, .weiterleitung = "/cdn/TandrelClient"});
  server.setze("GET", "/cdn/TandrelClient", {.body = "MZ bytes"});
  Ergebnis d = dienst.download();
  ASSERT_TRUE(d.ok()) << d.meldung;
  EXPECT_EQ(d.bytes, "MZ bytes");
}

TEST_F(DienstTest, UnbrauchbareWeiterleitungen) {
  struct Fall {
    const char* name;
    Antwort antwort;
    Ergebnis::Art art;
    std::string meldung;
  };
  // A redirect with an unusable target is an error of its own kind, with or without a body. A 302
  // without a Location has nothing to follow and stays an ordinary status error.
  const Fall faelle[] = {
      {"rohes Leerzeichen", {.weiterleitung = "/a b"}, Ergebnis::Art::anderer_fehler,
       "Weiterleitung mit ungültiger Adresse"},
      {"mit Body und rohem Leerzeichen", {.body = "<p>x</p>", .weiterleitung = "/a b"}, Ergebnis::Art::anderer_fehler,
       "Weiterleitung mit ungültiger Adresse"},
      {"absolut mit rohem Leerzeichen", {.weiterleitung = server.basis_url() + "/a b"},
       Ergebnis::Art::anderer_fehler, "Weiterleitung mit ungültiger Adresse"},
      {"anderes Schema", {.weiterleitung = "ftp://localhost/x"}, Ergebnis::Art::anderer_fehler,
       "Weiterleitung ohne HTTPS abgelehnt"},
      {"ohne Location", {.status = 302, .body = "<p>x</p>"}, Ergebnis::Art::status_fehler, "HTTP 302"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    server.leeren();
    server.setze("GET", "/tandrel-api/status", f.antwort);
    Ergebnis e = dienst.get_json(dienst_pfade::STATUS, "tok");
    EXPECT_EQ(e.art, f.art);
    EXPECT_EQ(e.meldung, f.meldung);
    // Only the original request was made; no attempt was sent to a repaired or guessed address.
    EXPECT_EQ(server.anfragen().size(), 1u);
  }
}

// Answers whose end does not match what their head announced; every one of them
// could otherwise pass as a complete (and here even valid) document.
TEST_F(DienstTest, AbgeschnitteneAntwortenWerdenErkannt) {
  using Ende = RohAntwort::Ende;
  // Seven bytes long, which is what the chunk size "7" and the matching Content-Length in the rows
  // below refer to. Changing this text means changing those numbers too.
  const std::string body = R"({"a":1})";
  struct Fall {
    const char* name;
    std::string kopf;  // status line and headers, without the empty line
    std::vector<std::string> body_teile;
    Ende ende;
    std::string meldung;  // empty: success with the whole body
  };
  // What counts is whether the end can be recognised. A Content-Length that is reached or a final
  // 0 chunk proves it, so a missing close_notify is harmless there. Without either, only a proper
  // TLS close tells the end from a cut. The huge lengths lie around the limits of signed and
  // unsigned 64-bit numbers and must be refused as too large, not wrap to a small value.
  const Fall faelle[] = {
      {"Länge über 2^64", "HTTP/1.1 200 OK\r\nContent-Length: 18446744073709551616", {body}, Ende::sauber,
       "Antwort zu groß"},
      {"Länge 2^63", "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775808", {body}, Ende::tcp_ohne_tls_abschluss,
       "Antwort zu groß"},
      {"Länge 2^63-1", "HTTP/1.1 200 OK\r\nContent-Length: 9223372036854775807", {body}, Ende::sauber,
       "Antwort zu groß"},
      {"kürzer als angekündigt", "HTTP/1.1 200 OK\r\nContent-Length: 100", {body}, Ende::sauber,
       "Antwort unvollständig"},
      {"ohne Länge, ohne close_notify", "HTTP/1.1 200 OK", {body}, Ende::tcp_ohne_tls_abschluss,
       "Antwort unvollständig"},
      {"ohne Länge, Connection close, ohne close_notify", "HTTP/1.1 200 OK\r\nConnection: close", {body},
       Ende::tcp_ohne_tls_abschluss, "Antwort unvollständig"},
      {"chunked abgebrochen", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked", {"7\r\n" + body + "\r\n"},
       Ende::tcp_ohne_tls_abschluss, "Antwort unvollständig"},
      // The same answers ended properly pass.
      {"ohne Länge, sauber beendet", "HTTP/1.1 200 OK", {body}, Ende::sauber, ""},
      {"Länge stimmt, ohne close_notify", "HTTP/1.1 200 OK\r\nContent-Length: 7", {body}, Ende::tcp_ohne_tls_abschluss,
       ""},
      {"chunked vollständig, ohne close_notify", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked",
       {"7\r\n" + body + "\r\n0\r\n\r\n"}, Ende::tcp_ohne_tls_abschluss, ""},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // The first piece is the head with its closing empty line, and the row's body pieces follow
    // it. The same raw answer serves both paths, so JSON requests and downloads are held to the
    // same rules.
    RohAntwort roh{.teile = {f.kopf + "\r\n\r\n"}, .ende = f.ende};
    roh.teile.insert(roh.teile.end(), f.body_teile.begin(), f.body_teile.end());
    server.setze("GET", "/tandrel-api/status", {.roh = roh});
    server.setze("GET", "/tandrel/TandrelClient", {.roh = roh});

    Ergebnis j = dienst.get_json(dienst_pfade::STATUS, "tok");
    Ergebnis d = dienst.download();
    if (f.meldung.empty()) {
      EXPECT_TRUE(j.ok()) << j.meldung;
      EXPECT_EQ(j.wert, (Json{{"a", 1}}));
      EXPECT_TRUE(d.ok()) << d.meldung;
      EXPECT_EQ(d.bytes, body);
    } else {
      EXPECT_EQ(j.art, Ergebnis::Art::anderer_fehler);
      EXPECT_EQ(j.meldung, f.meldung);
      EXPECT_EQ(d.art, Ergebnis::Art::anderer_fehler);
      EXPECT_EQ(d.meldung, f.meldung);
    }
  }
}

TEST_F(DienstTest, LeererDownloadIstKeinErfolg) {
  // A 200 without content and a 204 are treated alike, so a caller never receives an empty program
  // as a successful download.
  for (int status : {200, 204}) {
    SCOPED_TRACE(status);
    server.setze("GET", "/tandrel/TandrelClient", {.status = status});
    Ergebnis e = dienst.download();
    EXPECT_EQ(e.art, Ergebnis::Art::anderer_fehler);
    EXPECT_EQ(e.meldung, "leere Antwort");
  }
}

// The time-out bounds each single wait for data, not the whole exchange.
class ZeitlimitTest : public DienstTest {
 protected:
  // Calls uebertragen directly, so no hook and none of the limits that Dienst sets apply; apart
  // from the address and this time-out, the order keeps its defaults. The certificate goes in as
  // text here, whereas Dienst is given a path.
  TransferAntwort hole(std::chrono::milliseconds limit) {
    TransferAuftrag a;
    a.url = server.basis_url() + "/z";
    a.zeitlimit = limit;
    TransferUmgebung u;
    u.extra_ca_pem = lesen(test_zertifikate().ca_pem);
    return uebertragen(a, u);
  }
  static std::string lesen(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(ZeitlimitTest, WartenAufDieAntwort) {
  // An answer that never comes (the server lets go once the client hangs up).
  server.setze("GET", "/z", {.body = "{}", .schranke = "nie"});
  EXPECT_EQ(hole(1000ms).meldung, "Zeitüberschreitung: keine Daten seit 1 s");
  // One that comes later than that second passes under a longer time-out.
  server.setze("GET", "/z", {.body = "{}", .verzoegerung = 1200ms});
  EXPECT_EQ(hole(20000ms).art, TransferAntwort::Art::erfolg);
}

TEST_F(ZeitlimitTest, StockenderBody) {
  server.setze("GET", "/z", {.body = std::string(100000, 'x'), .stockt = true});
  auto start = std::chrono::steady_clock::now();
  TransferAntwort a = hole(1000ms);
  EXPECT_EQ(a.meldung, "Zeitüberschreitung: keine Daten seit 1 s");
  // Well below the 30 s after which the server itself gives up on the body.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
}

TEST_F(ZeitlimitTest, BeendenBrichtLaufendeUebertragungenAb) {
  server.setze("GET", "/tandrel-api/status", {.body = "{}", .schranke = "nie"});
  dienst.beobachter = [](TransferAuftrag& a) { a.zeitlimit = 60s; };
  // The stop comes once the transfer is under way.
  std::thread stopper([this] {
    // Stopping before the request has arrived would test the refusal of a new transfer instead of
    // the end of a running one.
    server.warte_auf_anfragen(1, 20s);
    dienst.beenden();
  });
  auto start = std::chrono::steady_clock::now();
  Ergebnis e = dienst.get_json(dienst_pfade::STATUS, "tok");
  // Joined before the checks, because destroying a thread that is still joinable ends the whole
  // process.
  stopper.join();
  EXPECT_EQ(e.meldung, "abgebrochen");
  // The answer never comes and the time-out is a minute: only the stop ends it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
  // The stop is lasting: a request made afterwards is refused with the same message.
  EXPECT_EQ(dienst.get_json(dienst_pfade::STATUS, "tok").meldung, "abgebrochen");
}

// One byte every takt after a head that announces them all: no single wait is long.
RohAntwort troepfeln(const std::string& body, std::chrono::milliseconds takt) {
  RohAntwort roh{.teile = {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n"},
                 .takt = takt};
  // Builds a string of one character for each byte, so every byte becomes a piece of its own and
  // is sent separately.
  for (char c : body) roh.teile.emplace_back(1, c);
  return roh;
}

TEST_F(ZeitlimitTest, TroepfelndeJsonAntwortEndetAmGesamtlimit) {
  // Whole answer would take 60 s; every single wait is 100 ms, far below the
  // time-out for one wait.
  server.setze("GET", "/tandrel-api/status", {.roh = troepfeln(std::string(599, ' ') + "1", 100ms)});
  dienst.beobachter = [](TransferAuftrag& a) {
    // Far above the 100 ms between two bytes, so this limit cannot fire and only the overall one
    // can. The body, 599 spaces and a "1", would be valid JSON if it were read to its end.
    a.zeitlimit = 10s;
    a.gesamtlimit = 1500ms;
  };
  auto start = std::chrono::steady_clock::now();
  Ergebnis e = dienst.get_json(dienst_pfade::STATUS, "tok");
  auto dauer = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(e.art, Ergebnis::Art::anderer_fehler);
  EXPECT_EQ(e.meldung, "Zeitüberschreitung: Antwort zu langsam");
  // A limit never ends a transfer early; the bound above it only tells the
  // limit's end from the answer's.
  EXPECT_GE(dauer, 1400ms);
  EXPECT_LT(dauer, 30s);
}

TEST_F(ZeitlimitTest, DownloadUnterDerMindestrateBrichtAb) {
  dienst.beobachter = [](TransferAuftrag& a) {
    a.zeitlimit = 10s;
    a.mindestrate = 1000;
    // In a window of 500 ms the required rate amounts to 500 bytes, while one byte every 20 ms
    // brings about 25.
    a.raten_fenster = 500ms;
  };
  // 50 bytes per second, each wait 20 ms, far below the time-out for one wait.
  server.setze("GET", "/tandrel/TandrelClient", {.roh = troepfeln(std::string(1000, 'x'), 20ms)});
  auto start = std::chrono::steady_clock::now();
  Ergebnis e = dienst.download();
  EXPECT_EQ(e.meldung, "Zeitüberschreitung: Datenrate zu gering");
  // The whole body would take 20 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);

  // Waiting for the answer is the time-out's business, not the rate's; a fast
  // body passes.
  const std::string bytes(300000, 'b');
  // The delay is longer than the 500 ms window still set by the hook. If the rate were measured
  // from the request on, a whole window without data would fail this download.
  server.setze("GET", "/tandrel/TandrelClient", {.body = bytes, .verzoegerung = 800ms});
  e = dienst.download();
  ASSERT_TRUE(e.ok()) << e.meldung;
  EXPECT_EQ(e.bytes, bytes);
}

TEST(FehlermeldungTest, WirdNachZeichenGekuerzt) {
  // 32 characters but 35 bytes, since ü takes two. Cutting at 30 bytes would split the first ü in
  // half; cutting at 30 characters keeps it whole. With a limit of 40 the text stays as it is.
  Ergebnis e = Ergebnis::fehler(std::string(29, 'a') + "üüü");
  EXPECT_EQ(fehlermeldung(e, 30), std::string(29, 'a') + "ü");
  EXPECT_EQ(fehlermeldung(e, 40), std::string(29, 'a') + "üüü");
}

}  // namespace
}  // namespace tandrel::test
