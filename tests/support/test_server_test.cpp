// Checks the HTTPS test fixture itself with a plain libcurl client, so that service
// tests can rely on what each scripted fault looks like on the client side.

#include "support/temp_home.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Scripts are written as designated initializers that name only what differs from
// the defaults; GCC 12 warns about every member left out, which is the point here.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Abruf {
  std::string url;
  // Trust anchor; empty for plain HTTP.
  std::filesystem::path ca;
  std::string methode = "GET";
  std::optional<std::string> body;
  std::vector<std::string> headers;
  long timeout_ms = 10000;
  long low_speed_limit = 0;
  long low_speed_time = 0;
  bool folgen = false;
  // When set, the transfer is abandoned as soon as libcurl next reports progress.
  const std::atomic<bool>* aufgeben = nullptr;
  // When set, counts the body bytes as they arrive, for a test on another thread.
  std::atomic<std::size_t>* empfangen = nullptr;
};

struct Ergebnis {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string fehler;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds dauer{0};
  // Until the TCP connection stood.
  std::chrono::milliseconds verbunden_nach{0};

  std::string header(const std::string& name) const {
    for (const auto& [n, w] : headers) {
      if (n == name) return w;
    }
    return {};
  }
};

std::string klein(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

size_t sammle_body(char* daten, size_t groesse, size_t anzahl, void* ziel) {
  static_cast<std::string*>(ziel)->append(daten, groesse * anzahl);
  return groesse * anzahl;
}

struct BodySammler {
  std::string* body;
  std::atomic<std::size_t>* empfangen;
};

size_t sammle_und_zaehle(char* daten, size_t groesse, size_t anzahl, void* ziel) {
  auto* s = static_cast<BodySammler*>(ziel);
  s->body->append(daten, groesse * anzahl);
  if (s->empfangen != nullptr) *s->empfangen += groesse * anzahl;
  return groesse * anzahl;
}

// Keeps the header lines of the last response only, so that after a followed
// redirect the final answer's headers are seen.
size_t sammle_header(char* daten, size_t groesse, size_t anzahl, void* ziel) {
  auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(ziel);
  std::string zeile(daten, groesse * anzahl);
  if (zeile.rfind("HTTP/", 0) == 0) headers->clear();
  const auto doppelpunkt = zeile.find(':');
  if (doppelpunkt != std::string::npos) {
    std::string wert = zeile.substr(doppelpunkt + 1);
    const auto anfang = wert.find_first_not_of(" \t");
    const auto ende = wert.find_last_not_of(" \t\r\n");
    wert = anfang == std::string::npos ? "" : wert.substr(anfang, ende - anfang + 1);
    headers->emplace_back(klein(zeile.substr(0, doppelpunkt)), wert);
  }
  return groesse * anzahl;
}

int pruefe_aufgeben(void* aufgeben, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<const std::atomic<bool>*>(aufgeben)->load() ? 1 : 0;
}

Ergebnis hole(const Abruf& abruf) {
  Ergebnis ergebnis;
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    ergebnis.code = CURLE_FAILED_INIT;
    return ergebnis;
  }
  char fehler[CURL_ERROR_SIZE] = "";
  curl_slist* headers = nullptr;
  for (const auto& h : abruf.headers) headers = curl_slist_append(headers, h.c_str());

  curl_easy_setopt(curl, CURLOPT_URL, abruf.url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, fehler);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, abruf.timeout_ms);
  BodySammler sammler{&ergebnis.body, abruf.empfangen};
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, sammle_und_zaehle);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sammler);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, sammle_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &ergebnis.headers);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  if (!abruf.ca.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, abruf.ca.c_str());
  if (abruf.methode == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (abruf.methode != "GET") {
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, abruf.methode.c_str());
  }
  if (abruf.body) {
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, abruf.body->c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(abruf.body->size()));
  }
  if (abruf.low_speed_time > 0) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, abruf.low_speed_limit);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, abruf.low_speed_time);
  }
  if (abruf.aufgeben != nullptr) {
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, pruefe_aufgeben);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, abruf.aufgeben);
  }
  if (abruf.folgen) {
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  }

  const auto start = Clock::now();
  ergebnis.code = curl_easy_perform(curl);
  ergebnis.dauer = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &ergebnis.status);
  curl_off_t verbindung_us = 0;
  curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &verbindung_us);
  ergebnis.verbunden_nach = std::chrono::milliseconds(verbindung_us / 1000);
  ergebnis.fehler = fehler;
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return ergebnis;
}

Abruf abruf_an(const TestServer& server, const std::string& pfad) {
  Abruf abruf;
  abruf.url = server.basis_url() + pfad;
  abruf.ca = test_zertifikate().ca_pem;
  return abruf;
}

template <typename F>
std::chrono::milliseconds miss(F&& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

// Shutdown wakes the waiting answers instead of waiting them out: a minute's
// delay or a 30-second stall would take that long, a shutdown that wakes them
// takes well under a second. The bound lies between, far from both, so a slow
// sanitizer build never reaches it.
constexpr auto kSchnellerAbbau = 10s;

// Connections that the kernel's listen queues of this network namespace have
// turned away so far; the client's kernel retries such a connection only after
// a second.
long listen_ueberlaeufe() {
  std::ifstream ein("/proc/net/netstat");
  std::string namen, werte;
  while (std::getline(ein, namen) && std::getline(ein, werte)) {
    if (namen.rfind("TcpExt:", 0) != 0) continue;
    std::istringstream n(namen), w(werte);
    std::string name, wert;
    long summe = 0;
    while (n >> name && w >> wert) {
      if (name == "ListenOverflows" || name == "ListenDrops") summe += std::stol(wert);
    }
    return summe;
  }
  return -1;
}

class TestServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  static void TearDownTestSuite() { curl_global_cleanup(); }
};

TEST_F(TestServerTest, JsonAntwortUndAnfrageprotokoll) {
  TestServer server;
  server.setze_json("GET", "/api/status", R"({"ok":true})");
  server.setze_json("POST", "/api/jobs", R"({"id":7})");

  Abruf lesen = abruf_an(server, "/api/status?seite=2&x=a%20b");
  lesen.headers = {"X-Token: abc"};
  const Ergebnis gelesen = hole(lesen);
  ASSERT_EQ(gelesen.code, CURLE_OK) << gelesen.fehler;
  EXPECT_EQ(gelesen.status, 200);
  EXPECT_EQ(gelesen.body, R"({"ok":true})");
  EXPECT_EQ(gelesen.header("content-type"), "application/json");

  Abruf schreiben = abruf_an(server, "/api/jobs");
  schreiben.methode = "POST";
  schreiben.body = R"({"name":"lauf"})";
  schreiben.headers = {"Content-Type: application/json", "X-Token: abc"};
  const Ergebnis geschrieben = hole(schreiben);
  ASSERT_EQ(geschrieben.code, CURLE_OK) << geschrieben.fehler;
  EXPECT_EQ(geschrieben.body, R"({"id":7})");

  const auto anfragen = server.anfragen();
  ASSERT_EQ(anfragen.size(), 2u);
  EXPECT_EQ(anfragen[0].methode, "GET");
  EXPECT_EQ(anfragen[0].pfad, "/api/status");
  EXPECT_EQ(anfragen[0].ziel, "/api/status?seite=2&x=a%20b");
  EXPECT_TRUE(anfragen[0].body.empty());
  EXPECT_EQ(anfragen[1].methode, "POST");
  EXPECT_EQ(anfragen[1].pfad, "/api/jobs");
  EXPECT_EQ(anfragen[1].body, R"({"name":"lauf"})");
  EXPECT_LE(anfragen[0].zeitpunkt, anfragen[1].zeitpunkt);
  for (const auto& anfrage : anfragen) {
    const auto token = anfrage.headers.equal_range("x-token");
    ASSERT_EQ(std::distance(token.first, token.second), 1) << anfrage.pfad;
    EXPECT_EQ(token.first->second, "abc");
    EXPECT_EQ(anfrage.headers.count("X-Token"), 0u);
    EXPECT_EQ(anfrage.headers.count("host"), 1u);
    // httplib's own bookkeeping entries are not headers the client sent.
    for (const auto& [name, wert] : anfrage.headers) {
      EXPECT_EQ(name, klein(name));
      EXPECT_NE(name, "remote_addr");
      EXPECT_NE(name, "local_port");
    }
  }
  EXPECT_EQ(anfragen[1].headers.find("content-type")->second, "application/json");
}

TEST_F(TestServerTest, RoutenPassenAufMethodeUndGenauenPfad) {
  TestServer server;
  server.setze_json("GET", "/a", "A");
  server.setze("post", "/b", Antwort{.status = 201, .body = "B"});

  struct Fall {
    std::string methode;
    std::string pfad;
    long status;
    std::string body;
  };
  const std::vector<Fall> faelle = {
      {"GET", "/a", 200, "A"},
      {"GET", "/a?egal=1", 200, "A"},
      {"HEAD", "/a", 200, ""},  // falls back to the GET script, without body
      // Scripted with a lower-case method; sent without body and without
      // Content-Length, which httplib alone would answer with 400 after five seconds.
      {"POST", "/b", 201, "B"},
      {"POST", "/a", 404, "not scripted: POST /a"},
      {"GET", "/a/", 404, "not scripted: GET /a/"},
      {"GET", "/A", 404, "not scripted: GET /A"},
      {"GET", "/", 404, "not scripted: GET /"},
      {"DELETE", "/b", 404, "not scripted: DELETE /b"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.methode + " " + fall.pfad);
    Abruf abruf = abruf_an(server, fall.pfad);
    abruf.methode = fall.methode;
    const Ergebnis ergebnis = hole(abruf);
    ASSERT_EQ(ergebnis.code, CURLE_OK) << ergebnis.fehler;
    EXPECT_EQ(ergebnis.status, fall.status);
    EXPECT_EQ(ergebnis.body, fall.body);
  }
  // Unscripted requests are recorded too, so a test can see what went astray.
  EXPECT_EQ(server.anfragen().size(), faelle.size());
}

TEST_F(TestServerTest, FolgeWiederholtDenLetztenEintragUndSetzeBeginntNeu) {
  TestServer server;
  server.setze_folge("GET", "/f",
                     {Antwort{.status = 503, .body = "eins"}, Antwort{.status = 503, .body = "zwei"},
                      Antwort{.status = 200, .body = "fertig"}});
  const std::vector<std::pair<long, std::string>> erwartet = {
      {503, "eins"}, {503, "zwei"}, {200, "fertig"}, {200, "fertig"}};
  for (const auto& [status, body] : erwartet) {
    const Ergebnis ergebnis = hole(abruf_an(server, "/f"));
    ASSERT_EQ(ergebnis.code, CURLE_OK) << ergebnis.fehler;
    EXPECT_EQ(ergebnis.status, status);
    EXPECT_EQ(ergebnis.body, body);
  }

  server.setze_folge("GET", "/f", {Antwort{.status = 500}, Antwort{.body = "neu"}});
  EXPECT_EQ(hole(abruf_an(server, "/f")).status, 500);
  EXPECT_EQ(hole(abruf_an(server, "/f")).body, "neu");

  EXPECT_THROW(server.setze_folge("GET", "/f", {}), std::invalid_argument);
  EXPECT_EQ(hole(abruf_an(server, "/f")).body, "neu");
}

TEST_F(TestServerTest, LeerenUndWartenAufAnfragen) {
  TestServer server;
  EXPECT_FALSE(server.warte_auf_anfragen(1, 50ms));

  std::thread client([&] {
    std::this_thread::sleep_for(100ms);
    hole(abruf_an(server, "/x"));
    hole(abruf_an(server, "/y"));
  });
  EXPECT_TRUE(server.warte_auf_anfragen(2, 20s));
  client.join();
  EXPECT_EQ(server.anfragen().size(), 2u);

  server.leeren();
  EXPECT_TRUE(server.anfragen().empty());
  EXPECT_TRUE(server.warte_auf_anfragen(0, 0ms));
  EXPECT_FALSE(server.warte_auf_anfragen(1, 20ms));
}

TEST_F(TestServerTest, ZertifikatspruefungUnterscheidetCaUndHostnamen) {
  TestServer lokal;
  TestServer zweite_adresse("127.0.0.2");
  lokal.setze_json("GET", "/p", "{}");
  zweite_adresse.setze_json("GET", "/p", "{}");
  const TestZertifikate& z = test_zertifikate();

  struct Fall {
    std::string name;
    std::string url;
    std::filesystem::path ca;
    CURLcode code;
  };
  const std::vector<Fall> faelle = {
      {"localhost is in the certificate", lokal.basis_url() + "/p", z.ca_pem, CURLE_OK},
      {"127.0.0.1 is in the certificate", lokal.basis_url_ip() + "/p", z.ca_pem, CURLE_OK},
      {"untrusted CA", lokal.basis_url() + "/p", z.fremd_ca_pem, CURLE_PEER_FAILED_VERIFICATION},
      {"127.0.0.2 is not in the certificate", zweite_adresse.basis_url_ip() + "/p", z.ca_pem,
       CURLE_PEER_FAILED_VERIFICATION},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    Abruf abruf;
    abruf.url = fall.url;
    abruf.ca = fall.ca;
    const Ergebnis ergebnis = hole(abruf);
    EXPECT_EQ(ergebnis.code, fall.code) << ergebnis.fehler;
  }
  EXPECT_EQ(zweite_adresse.basis_url_ip(), "https://127.0.0.2:" + std::to_string(zweite_adresse.port()));
  // Both rejected handshakes end before any request is read.
  EXPECT_EQ(lokal.anfragen().size(), 2u);
  EXPECT_TRUE(zweite_adresse.anfragen().empty());
}

TEST_F(TestServerTest, ZertifikateWerdenEinmalErzeugt) {
  std::vector<const TestZertifikate*> gesehen(4);
  std::vector<std::thread> threads;
  for (auto& g : gesehen) threads.emplace_back([&g] { g = &test_zertifikate(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(std::set<const TestZertifikate*>(gesehen.begin(), gesehen.end()).size(), 1u);

  const TestZertifikate& z = *gesehen.front();
  for (const auto& datei : {z.ca_pem, z.server_cert_pem, z.server_key_pem, z.fremd_ca_pem}) {
    EXPECT_EQ(datei.parent_path(), z.ordner);
    EXPECT_GT(std::filesystem::file_size(datei), 0u) << datei;
  }
}

TEST_F(TestServerTest, VerzoegerungWirdEingehalten) {
  TestServer server;
  server.setze("GET", "/langsam", Antwort{.body = "spaet", .verzoegerung = 300ms});
  const Ergebnis ergebnis = hole(abruf_an(server, "/langsam"));
  ASSERT_EQ(ergebnis.code, CURLE_OK) << ergebnis.fehler;
  EXPECT_EQ(ergebnis.body, "spaet");
  EXPECT_GE(ergebnis.dauer, 300ms);
}

TEST_F(TestServerTest, VerzoegerungUeberDieClientFristHinaus) {
  std::optional<TestServer> server(std::in_place);
  server->setze("GET", "/ewig", Antwort{.body = "nie", .verzoegerung = 60s});
  Abruf abruf = abruf_an(*server, "/ewig");
  abruf.timeout_ms = 300;
  const Ergebnis ergebnis = hole(abruf);
  EXPECT_EQ(ergebnis.code, CURLE_OPERATION_TIMEDOUT) << ergebnis.fehler;
  EXPECT_LT(miss([&] { server.reset(); }), kSchnellerAbbau);
}

TEST_F(TestServerTest, StockenderBodyLaeuftInDieMindestgeschwindigkeit) {
  std::optional<TestServer> server(std::in_place);
  server->setze("GET", "/stockt", Antwort{.body = "0123456789", .stockt = true});
  Abruf abruf = abruf_an(*server, "/stockt");
  // curl averages the speed over the transfer so far; a limit well above the few
  // bytes that did arrive makes the one-second window decisive.
  abruf.low_speed_limit = 1000;
  abruf.low_speed_time = 1;
  const Ergebnis ergebnis = hole(abruf);
  EXPECT_EQ(ergebnis.code, CURLE_OPERATION_TIMEDOUT) << ergebnis.fehler;
  EXPECT_EQ(ergebnis.status, 200);
  EXPECT_EQ(ergebnis.body, "01234");
  EXPECT_GE(ergebnis.dauer, 900ms);
  // Far below the 30 s after which the server itself gives up on the body.
  EXPECT_LT(ergebnis.dauer, 20s);
  EXPECT_LT(miss([&] { server.reset(); }), kSchnellerAbbau);
}

TEST_F(TestServerTest, StockenEndetNachStockdauerMitUnvollstaendigemBody) {
  TestServer server;
  server.setze("GET", "/kurz", Antwort{.body = "abcdefgh", .stockt = true, .stock_dauer = 200ms});
  server.setze("GET", "/leer", Antwort{.stockt = true, .stock_dauer = 200ms});
  for (const auto& [pfad, angekommen] :
       std::vector<std::pair<std::string, std::string>>{{"/kurz", "abcd"}, {"/leer", ""}}) {
    SCOPED_TRACE(pfad);
    const Ergebnis ergebnis = hole(abruf_an(server, pfad));
    EXPECT_EQ(ergebnis.code, CURLE_PARTIAL_FILE) << ergebnis.fehler;
    EXPECT_EQ(ergebnis.body, angekommen);
    EXPECT_GE(ergebnis.dauer, 200ms);
  }
}

TEST_F(TestServerTest, AbbauWecktEinenWartendenClient) {
  std::optional<TestServer> server(std::in_place);
  server->setze("GET", "/stockt", Antwort{.body = "0123456789", .stockt = true});
  Ergebnis ergebnis;
  std::atomic<std::size_t> empfangen{0};
  Abruf abruf = abruf_an(*server, "/stockt");
  abruf.empfangen = &empfangen;
  std::thread client([&] { ergebnis = hole(abruf); });
  // The first half has arrived, so the server is in the stall.
  const auto frist = Clock::now() + 20s;
  while (empfangen < 5 && Clock::now() < frist) std::this_thread::sleep_for(5ms);
  EXPECT_EQ(empfangen, 5u);
  EXPECT_LT(miss([&] { server.reset(); }), kSchnellerAbbau);
  client.join();
  EXPECT_EQ(ergebnis.code, CURLE_PARTIAL_FILE) << ergebnis.fehler;
  EXPECT_EQ(ergebnis.body, "01234");
}

TEST_F(TestServerTest, AufgegebeneAnfragenGebenDenServerFrei) {
  for (const Protokoll protokoll : {Protokoll::https, Protokoll::http}) {
    TestServer server("127.0.0.1", protokoll);
    SCOPED_TRACE(server.basis_url());
    server.setze("GET", "/wartet", Antwort{.body = "nie", .verzoegerung = 60s});
    server.setze("GET", "/stockt", Antwort{.body = "0123456789", .stockt = true});
    server.setze_json("GET", "/frei", "{}");

    // Requests are started one at a time until one is no longer taken up, that is
    // until every worker waits; then all are abandoned at once. If a worker kept
    // waiting after its client had gone, the last request below would find none free.
    // (One at a time also keeps within httplib's short listen backlog.)
    constexpr std::size_t kHoechstens = 40;
    std::atomic<bool> aufgeben{false};
    std::vector<std::thread> clients;
    std::vector<CURLcode> codes(kHoechstens, CURLE_OK);
    bool alle_belegt = false;
    for (std::size_t i = 0; i < kHoechstens && !alle_belegt; ++i) {
      clients.emplace_back([&, i] {
        Abruf abruf = abruf_an(server, i % 2 == 0 ? "/wartet" : "/stockt");
        abruf.aufgeben = &aufgeben;
        codes[i] = hole(abruf).code;
      });
      // A request that a slow build records late only ends the loop early: the
      // checks below hold for any number of waiting workers.
      alle_belegt = !server.warte_auf_anfragen(i + 1, 500ms);
    }
    aufgeben = true;
    for (auto& client : clients) client.join();
    ASSERT_TRUE(alle_belegt) << "raise kHoechstens above the server's worker count";
    for (std::size_t i = 0; i < clients.size(); ++i) {
      EXPECT_EQ(codes[i], CURLE_ABORTED_BY_CALLBACK) << i;
    }

    // A worker still waiting for its gone client would hold on for the minute's
    // delay or the 30-second stall, beyond this client's time-out.
    Abruf frei = abruf_an(server, "/frei");
    frei.timeout_ms = 25000;
    const Ergebnis ergebnis = hole(frei);
    EXPECT_EQ(ergebnis.code, CURLE_OK) << ergebnis.fehler;
    EXPECT_LT(ergebnis.dauer, 20s);
  }
}

TEST_F(TestServerTest, VieleGleichzeitigeVerbindungenOhneWartezeit) {
  // A connection the listen queue cannot take is retried by the client's kernel only
  // after a second, which would look like a slow server. Such a connection shows
  // twice: the kernel counts it, and its connect takes that second. Either alone
  // can have another cause (another process's full queue, a slow build), both
  // together only this. Plain HTTP keeps the work per request small enough for
  // slow sanitizer builds.
  TestServerHttp server;
  server.setze_json("GET", "/a", "{}");
  const long ueberlaeufe_vorher = listen_ueberlaeufe();
  ASSERT_GE(ueberlaeufe_vorher, 0) << "/proc/net/netstat nicht lesbar";
  constexpr int kGleichzeitig = 64;
  std::vector<Ergebnis> ergebnisse(kGleichzeitig);
  std::vector<std::thread> clients;
  for (int i = 0; i < kGleichzeitig; ++i) {
    clients.emplace_back([&, i] { ergebnisse[i] = hole(abruf_an(server, "/a")); });
  }
  for (auto& client : clients) client.join();
  const bool abgewiesen = listen_ueberlaeufe() != ueberlaeufe_vorher;
  for (const auto& ergebnis : ergebnisse) {
    EXPECT_EQ(ergebnis.code, CURLE_OK) << ergebnis.fehler;
    EXPECT_FALSE(abgewiesen && ergebnis.verbunden_nach >= 900ms) << ergebnis.verbunden_nach.count() << " ms";
  }
}

TEST_F(TestServerTest, AbbauMitLeerlaufenderKeepAliveVerbindung) {
  std::optional<TestServer> server(std::in_place);
  server->setze_json("GET", "/a", "{}");
  CURL* curl = curl_easy_init();
  ASSERT_NE(curl, nullptr);
  const std::string url = server->basis_url() + "/a";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_CAINFO, test_zertifikate().ca_pem.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, sammle_body);
  std::string body;
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
  // The handle keeps its connection open; the worker serving it only notices the
  // shutdown when the server's one-second keep-alive wait runs out. The bound
  // lies midway between that second and httplib's own keep-alive of five.
  EXPECT_LT(miss([&] { server.reset(); }), 3000ms);
  curl_easy_cleanup(curl);
}

TEST_F(TestServerTest, ResetBeendetDieVerbindungOhneAntwort) {
  TestServer https;
  TestServerHttp http;
  for (TestServer* server : {&https, static_cast<TestServer*>(&http)}) {
    SCOPED_TRACE(server->basis_url());
    server->setze("GET", "/weg", Antwort{.body = "nie", .reset = true});
    server->setze("POST", "/weg-spaet", Antwort{.body = "nie", .verzoegerung = 100ms, .reset = true});
    server->setze_json("GET", "/da", "{}");

    Abruf weg = abruf_an(*server, "/weg");
    Abruf spaet = abruf_an(*server, "/weg-spaet");
    spaet.methode = "POST";
    spaet.body = "daten";
    for (const Abruf& abruf : {weg, spaet}) {
      const Ergebnis ergebnis = hole(abruf);
      EXPECT_EQ(ergebnis.code, CURLE_RECV_ERROR) << ergebnis.fehler;
      EXPECT_EQ(ergebnis.status, 0);
      EXPECT_TRUE(ergebnis.body.empty());
    }
    // The server stays usable, and the reset requests were read completely.
    const Ergebnis danach = hole(abruf_an(*server, "/da"));
    EXPECT_EQ(danach.code, CURLE_OK) << danach.fehler;
    const auto anfragen = server->anfragen();
    ASSERT_EQ(anfragen.size(), 3u);
    EXPECT_EQ(anfragen[1].body, "daten");
  }
}

TEST_F(TestServerTest, WeiterleitungSetztStatusUndLocation) {
  TestServer server;
  TestServerHttp klartext;
  klartext.setze_json("GET", "/ziel", R"({"ueber":"http"})");
  server.setze("GET", "/alt", Antwort{.weiterleitung = "/neu"});
  server.setze("GET", "/dauerhaft", Antwort{.status = 308, .weiterleitung = "/neu"});
  server.setze("GET", "/nach-http", Antwort{.weiterleitung = klartext.basis_url() + "/ziel"});

  struct Fall {
    std::string pfad;
    long status;
    std::string location;
  };
  const std::vector<Fall> faelle = {
      {"/alt", 302, "/neu"},
      {"/dauerhaft", 308, "/neu"},
      {"/nach-http", 302, klartext.basis_url() + "/ziel"},
  };
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.pfad);
    const Ergebnis ergebnis = hole(abruf_an(server, fall.pfad));
    ASSERT_EQ(ergebnis.code, CURLE_OK) << ergebnis.fehler;
    EXPECT_EQ(ergebnis.status, fall.status);
    EXPECT_EQ(ergebnis.header("location"), fall.location);
  }

  Abruf folgen = abruf_an(server, "/nach-http");
  folgen.folgen = true;
  const Ergebnis gefolgt = hole(folgen);
  ASSERT_EQ(gefolgt.code, CURLE_OK) << gefolgt.fehler;
  EXPECT_EQ(gefolgt.status, 200);
  EXPECT_EQ(gefolgt.body, R"({"ueber":"http"})");
  ASSERT_EQ(klartext.anfragen().size(), 1u);
  EXPECT_EQ(klartext.anfragen()[0].pfad, "/ziel");
}

TEST_F(TestServerTest, KlartextServerAntwortetOhneTls) {
  TestServerHttp server;
  server.setze("PUT", "/k",
               Antwort{.status = 202,
                       .body = "<ok/>",
                       .headers = {{"content-type", "application/xml"}, {"X-Eins", "1"}, {"X-Eins", "2"}}});
  EXPECT_EQ(server.basis_url(), "http://localhost:" + std::to_string(server.port()));
  EXPECT_EQ(server.basis_url_ip(), "http://127.0.0.1:" + std::to_string(server.port()));
  Abruf abruf;
  abruf.url = server.basis_url() + "/k";
  abruf.methode = "PUT";
  abruf.body = "x";
  const Ergebnis ergebnis = hole(abruf);
  ASSERT_EQ(ergebnis.code, CURLE_OK) << ergebnis.fehler;
  EXPECT_EQ(ergebnis.status, 202);
  EXPECT_EQ(ergebnis.body, "<ok/>");
  EXPECT_EQ(ergebnis.header("content-type"), "application/xml");
  std::vector<std::string> eins;
  for (const auto& [name, wert] : ergebnis.headers) {
    if (name == "x-eins") eins.push_back(wert);
  }
  EXPECT_EQ(eins, (std::vector<std::string>{"1", "2"}));

  // A TLS client on the plain port fails in the handshake.
  Abruf tls = abruf;
  tls.url = "https://localhost:" + std::to_string(server.port()) + "/k";
  tls.ca = test_zertifikate().ca_pem;
  EXPECT_EQ(hole(tls).code, CURLE_SSL_CONNECT_ERROR);
}

TEST_F(TestServerTest, NurLoopbackAdressenWerdenGebunden) {
  for (const std::string host : {"0.0.0.0", "192.168.1.1", "localhost", "::1", ""}) {
    SCOPED_TRACE(host);
    EXPECT_THROW(TestServer{host}, std::invalid_argument);
  }
}

TEST(TempHomeTest, FrischLeerUndWirdMitInhaltEntfernt) {
  std::filesystem::path erster;
  {
    TempHome home;
    TempHome anderer;
    erster = home.pfad();
    EXPECT_NE(home.pfad(), anderer.pfad());
    ASSERT_TRUE(std::filesystem::is_directory(home.pfad()));
    EXPECT_TRUE(std::filesystem::is_empty(home.pfad()));
    EXPECT_EQ(home.pfad().parent_path(), std::filesystem::temp_directory_path());
    EXPECT_EQ(home.pfad().filename().string().rfind("tandrel-test-", 0), 0u);

    // A read-only, unsearchable subfolder must not keep the folder alive.
    const auto tief = home.pfad() / ".config" / "tandrel";
    std::filesystem::create_directories(tief);
    std::ofstream(tief / "settings.json") << "{}";
    std::filesystem::permissions(home.pfad() / ".config", std::filesystem::perms::none);
  }
  EXPECT_FALSE(std::filesystem::exists(erster));
}

}  // namespace
}  // namespace tandrel::test
