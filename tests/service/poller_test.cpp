// The poll pass against a real HTTPS server on loopback.

#include "service/poller.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <new>
#include <stdexcept>
#include <thread>

#include "service/refresh_plan.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Gives each test its own HTTPS server, shared state, service and poller. A test sets answers with
// antworten, runs a pass with _fetch_alle on its own thread, and then reads the outcome from two
// sides: the server's record of requests and a copy of the snapshot. Tests of the loop itself run
// _poll on a second thread, which goes on until _stop is set.
class PollerTest : public ::testing::Test {
 protected:
  // The server member is built before this body runs, so its address can go into the service. The
  // token is set here because a pass without one sends no request.
  PollerTest() {
    zustand->token.setzen("tok");
    dienst = std::make_shared<Dienst>(server.basis_url() + "/tandrel-api", server.basis_url() + "/tandrel",
                                      test_zertifikate().ca_pem.string());
    poller = std::make_unique<Poller>(zustand, dienst);
  }
  void antworten(const std::string& pfad, Antwort a) { server.setze("GET", "/tandrel-api" + pfad, std::move(a)); }
  // The copy is made while the lock is held, because the return value is built before the guard is
  // destroyed. Tests keep such copies to compare a document pointer before and after a later pass.
  PollSnapshot schnappschuss() {
    std::lock_guard<std::mutex> sperre(zustand->lock);
    return zustand->snapshot;
  }
  std::vector<std::string> pfade() {
    std::vector<std::string> p;
    for (const Anfrage& a : server.anfragen()) p.push_back(a.pfad);
    return p;
  }

  // Declared first and so destroyed last: the poller and the service go before the server they
  // talk to.
  TestServer server;
  std::shared_ptr<GeteilterZustand> zustand = std::make_shared<GeteilterZustand>();
  // The poller made in the constructor shares this object, so a beobachter set on it later takes
  // effect. A test that puts another Dienst here builds a new Poller with it.
  std::shared_ptr<Dienst> dienst;
  std::unique_ptr<Poller> poller;
};

TEST_F(PollerTest, OhneTokenGehtKeineAnfrageRaus) {
  zustand->token.setzen("");
  {
    std::lock_guard<std::mutex> sperre(zustand->lock);
    // A marker that must survive: the skipped pass may neither clear the old error nor write one
    // of its own.
    zustand->snapshot.err = "alt";
  }
  poller->_fetch_alle();
  EXPECT_TRUE(server.anfragen().empty());
  EXPECT_EQ(schnappschuss().err, "alt");
}

TEST_F(PollerTest, EinDurchgangHoltAlleDreiDokumenteMitDemToken) {
  antworten("/status", {.body = R"({"phase": "p"})"});
  antworten("/autobahn", {.body = R"({"lauf": 2})"});
  antworten("/belegschaft", {.body = "[]"});
  poller->_fetch_alle();
  // The order is fixed, and later tests index the record by it: in two passes, a[0] to a[2] belong
  // to the first and a[3] is the status request of the second.
  EXPECT_EQ(pfade(),
            (std::vector<std::string>{"/tandrel-api/status", "/tandrel-api/autobahn", "/tandrel-api/belegschaft"}));
  for (const Anfrage& a : server.anfragen()) EXPECT_EQ(a.headers.find("x-token")->second, "tok");
  PollSnapshot s = schnappschuss();
  EXPECT_EQ(s.schwarm_data->wert["phase"], "p");
  EXPECT_EQ(s.ab_data->wert["lauf"], 2);
  EXPECT_EQ(s.bel_data->wert, Json::array());  // stored whatever its kind
  EXPECT_FALSE(s.err);
}

TEST_F(PollerTest, FehlerInDerMitteLaesstDieAnderenDokumenteDurch) {
  antworten("/status", {.body = R"({"phase": "p"})"});
  antworten("/autobahn", {.body = R"({"lauf": 1})"});
  antworten("/belegschaft", {.body = R"({"b": 1})"});
  poller->_fetch_alle();
  antworten("/status", {.body = R"({"phase": "q"})"});
  antworten("/autobahn", {.status = 500});
  poller->_fetch_alle();
  PollSnapshot s = schnappschuss();
  EXPECT_EQ(s.err, "HTTP 500");
  EXPECT_EQ(s.schwarm_data->wert["phase"], "q");
  EXPECT_EQ(s.ab_data->wert["lauf"], 1);  // the old document stays
  EXPECT_EQ(s.bel_data->wert["b"], 1);
}

TEST_F(PollerTest, DerLetzteFehlerGewinnt) {
  // Two different failures in one pass: the 503 comes first, then a body that is not JSON. The
  // text of the second is kept, and the success of the third request does not clear it.
  antworten("/status", {.status = 503});
  antworten("/autobahn", {.body = "<html>"});
  antworten("/belegschaft", {.body = R"({"b": 1})"});
  poller->_fetch_alle();
  PollSnapshot s = schnappschuss();
  ASSERT_TRUE(s.err);
  EXPECT_NE(*s.err, "HTTP 503");
  EXPECT_LE(zeichenzahl(*s.err), 40u);
  EXPECT_TRUE(s.bel_data);
}

TEST_F(PollerTest, LangeMeldungenWerdenAufVierzigZeichenGekuerzt) {
  antworten("/status", {.body = "{\"a\": 1}"});
  antworten("/autobahn", {.body = "{\"a\": 1}"});
  antworten("/belegschaft", {.reset = true});
  // With the wrong CA the TLS handshake fails, so the answers above are never served. The message
  // has 33 characters and is shown whole under the limit of 40.
  dienst = std::make_shared<Dienst>(server.basis_url() + "/tandrel-api", "", test_zertifikate().fremd_ca_pem.string());
  Poller(zustand, dienst)._fetch_alle();
  EXPECT_EQ(schnappschuss().err, "Zertifikat nicht vertrauenswürdig");

  // 38 x and three ü are 41 characters in 44 bytes. Cut to 40 characters, two ü stay, 42 bytes in
  // all; a cut at 40 bytes would have left only one.
  Ergebnis lang = Ergebnis::fehler(std::string(38, 'x') + "üüü");
  EXPECT_EQ(fehlermeldung(lang, 40), std::string(38, 'x') + "üü");
}

TEST_F(PollerTest, Status401BeendetDenDurchgang) {
  antworten("/status", {.body = R"({"phase": "vorher"})"});
  antworten("/autobahn", {.status = 401, .body = "nein"});
  poller->_fetch_alle();
  // The absent third path is the point: a 500 or 503 lets the pass go on, a 401 ends it.
  EXPECT_EQ(pfade(), (std::vector<std::string>{"/tandrel-api/status", "/tandrel-api/autobahn"}));
  PollSnapshot s = schnappschuss();
  EXPECT_EQ(s.err, "Schlüssel falsch/fehlt");
  EXPECT_EQ(s.schwarm_data->wert["phase"], "vorher");  // fetched before the 401, stored all the same
}

TEST_F(PollerTest, DurchgangOhneFehlerLoeschtDenFehler) {
  antworten("/status", {.status = 500});
  poller->_fetch_alle();
  EXPECT_TRUE(schnappschuss().err);
  EXPECT_FALSE(schnappschuss().stand);  // no good pass yet
  antworten("/status", {.body = "{}"});
  antworten("/autobahn", {.body = "{}"});
  antworten("/belegschaft", {.body = "{}"});
  // stand counts whole seconds, so the test brackets it between two clock readings instead of
  // expecting one value.
  const std::time_t vorher = std::time(nullptr);
  poller->_fetch_alle();
  EXPECT_FALSE(schnappschuss().err);
  // The good pass dates what is shown; a failing one after it keeps that date.
  ASSERT_TRUE(schnappschuss().stand);
  const std::time_t stand = *schnappschuss().stand;
  EXPECT_GE(stand, vorher);
  EXPECT_LE(stand, std::time(nullptr));
  antworten("/status", {.status = 500});
  poller->_fetch_alle();
  EXPECT_EQ(schnappschuss().stand, stand);
}

TEST_F(PollerTest, StopWaehrendEinesDurchgangsLaesstIhnFertigWerden) {
  // The first answer is held until the stop has been set.
  antworten("/status", {.body = R"({"phase": "langsam"})", .schranke = "status"});
  antworten("/autobahn", {.body = "{}"});
  antworten("/belegschaft", {.body = "{}"});
  std::thread faden([this] { poller->_poll(); });
  // Waiting for the request makes sure that the pass is under way; a stop set earlier could end
  // the loop before its first pass.
  const bool angekommen = server.warte_auf_anfragen(1, 20s);
  zustand->_stop.setzen();
  server.oeffne("status");
  faden.join();
  // Checked only after the join: a failed ASSERT returns from the test, and destroying a thread
  // that is still joinable ends the program.
  ASSERT_TRUE(angekommen);
  EXPECT_EQ(server.anfragen().size(), 3u);  // the pass completed, no second one started
  EXPECT_EQ(schnappschuss().schwarm_data->wert["phase"], "langsam");
}

TEST_F(PollerTest, NeuerTokenGiltAbDemNaechstenDurchgang) {
  antworten("/status", {.body = "{}"});
  antworten("/autobahn", {.body = "{}"});
  antworten("/belegschaft", {.body = "{}"});
  poller->_fetch_alle();
  zustand->token.setzen("neu");
  poller->_fetch_alle();
  std::vector<Anfrage> a = server.anfragen();
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[2].headers.find("x-token")->second, "tok");
  EXPECT_EQ(a[3].headers.find("x-token")->second, "neu");
}

// What the UI thread gives back is freed by the poller's thread at the start
// of a pass, before its requests, with and without a token.
TEST_F(PollerTest, ZurueckgegebenesGibtDerPollerVorSeinenAnfragenFrei) {
  for (const char* token : {"tok", ""}) {
    SCOPED_TRACE(*token ? "mit Token" : "ohne Token");
    // Each round needs a new state, because the round before has set its _stop, and a new poller
    // bound to that state. The service is kept, and leeren empties the server's record so that the
    // count below starts at zero.
    zustand = std::make_shared<GeteilterZustand>();
    zustand->token.setzen(token);
    poller = std::make_unique<Poller>(zustand, dienst);
    server.leeren();
    antworten("/status", {.body = "{}"});
    antworten("/autobahn", {.body = "{}"});
    antworten("/belegschaft", {.body = "{}"});
    struct Freigabe {
      std::thread::id faden;
      std::size_t anfragen_davor = 0;
    };
    // The deleter fulfils this promise on whichever thread drops the last reference, and records
    // how many requests had arrived by then. It runs once, as a promise requires.
    std::promise<Freigabe> freigegeben;
    zustand->zurueckgeben(std::shared_ptr<const int>(new int(7), [&](const int* p) {
      freigegeben.set_value({std::this_thread::get_id(), server.anfragen().size()});
      delete p;
    }));
    std::thread faden([this] { poller->_poll(); });
    std::future<Freigabe> ergebnis = freigegeben.get_future();
    const bool frei = ergebnis.wait_for(20s) == std::future_status::ready;
    zustand->_stop.setzen();
    // Read before the join, since a joined thread has only the default id.
    const std::thread::id poller_faden = faden.get_id();
    faden.join();
    ASSERT_TRUE(frei);
    const Freigabe f = ergebnis.get();
    EXPECT_EQ(f.faden, poller_faden);
    EXPECT_EQ(f.anfragen_davor, 0u);
  }
}

// While no pass comes to free it, what is given back stays bounded: past the
// bound, the caller frees what has piled up.
TEST_F(PollerTest, ZurueckgegebenesBleibtOhnePollerBegrenzt) {
  int frei = 0;
  const auto rest = [&] { return std::shared_ptr<const int>(new int(0), [&](const int* p) { ++frei, delete p; }); };
  for (std::size_t i = 0; i < GeteilterZustand::RUECKGABE_GRENZE; ++i) zustand->zurueckgeben(rest());
  EXPECT_EQ(frei, 0);
  // With RUECKGABE_GRENZE objects held nothing is freed yet. One more frees those and is itself
  // kept, until the explicit call below frees it too.
  zustand->zurueckgeben(rest());
  EXPECT_EQ(frei, static_cast<int>(GeteilterZustand::RUECKGABE_GRENZE));
  // This also empties the state before frei goes out of scope, since the deleters write to it.
  zustand->zurueckgegebenes_freigeben();
  EXPECT_EQ(frei, static_cast<int>(GeteilterZustand::RUECKGABE_GRENZE) + 1);
}

TEST_F(PollerTest, FeindlicheAntwortenEndenAlsKurzerFehlertext) {
  struct Fall {
    const char* name;
    std::string body;
    const char* err;
  };
  std::string viele = "[0";  // the list and its JSON_MAX_WERTE zeros
  // The loop starts at 1 because the first zero is already there. With JSON_MAX_WERTE zeros, the
  // list around them is the one value too many.
  for (std::size_t i = 1; i < JSON_MAX_WERTE; ++i) viele += ",0";
  viele += "]";
  // The part before the NUL is a complete object, so a reader that stopped there would accept the
  // answer; the s suffix keeps the bytes after it. 1e400 lies beyond the largest finite double,
  // about 1.8e308.
  const Fall faelle[] = {
      // Rendering this for its signature once overflowed the poller's stack.
      {"100000 Ebenen", std::string(100000, '[') + std::string(100000, ']'), JSON_TEXT_ZU_TIEF},
      {"ein Wert zu viel", viele, JSON_TEXT_ZU_VIELE},
      {"NUL-Byte", "{\"phase\": \"p\"}\0{\"b\": [kaputt"s, JSON_TEXT_NUL},
      {"Zahlüberlauf", R"({"x": 1e400})", JSON_TEXT_ZAHL},
  };
  antworten("/autobahn", {.body = "{}"});
  antworten("/belegschaft", {.body = "{}"});
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    antworten("/status", {.body = f.body});
    poller->_fetch_alle();
    PollSnapshot s = schnappschuss();
    EXPECT_EQ(s.err, f.err);
    EXPECT_FALSE(s.schwarm_data);
    EXPECT_TRUE(s.bel_data);
  }
}

TEST_F(PollerTest, WasEinSchrittWirftWirdZumFehlerDesDurchgangs) {
  antworten("/status", {.body = R"({"phase": "p"})"});
  antworten("/belegschaft", {.body = R"({"b": 1})"});
  // The int is not derived from std::exception, so only a catch of everything stops it.
  const std::vector<std::function<void()>> wuerfe = {
      [] { throw std::runtime_error("kaputt"); },
      [] { throw std::bad_alloc(); },
      [] { throw 42; },
  };
  for (std::size_t i = 0; i < wuerfe.size(); ++i) {
    SCOPED_TRACE(i);
    {
      // Emptied for each round, as documents left from the round before would satisfy the checks
      // below by themselves.
      std::lock_guard<std::mutex> sperre(zustand->lock);
      zustand->snapshot = {};
    }
    // The observer is called within the step for each request, so a throw here comes from the
    // middle of the pass, at the second document.
    dienst->beobachter = [&, i](const TransferAuftrag& a) {
      if (a.url.ends_with("/autobahn")) wuerfe[i]();
    };
    ASSERT_NO_THROW(poller->_fetch_alle());
    PollSnapshot s = schnappschuss();
    EXPECT_EQ(s.err, TEXT_INTERNER_FEHLER);
    EXPECT_TRUE(s.schwarm_data);  // the other rows go on as after any failure
    EXPECT_TRUE(s.bel_data);
  }
}

TEST_F(PollerTest, GleicheBytesGebenDasselbeDokumentOhneNeuesLesen) {
  antworten("/status", {.body = R"({"phase": "p", "macher": [1]})"});
  antworten("/autobahn", {.body = R"({"lauf": 1})"});
  antworten("/belegschaft", {.body = R"({"b": 1})"});
  poller->_fetch_alle();
  const PollSnapshot erst = schnappschuss();
  // sigs remembers what the last call saw. The first call fills it, so the calls below report only
  // what changed since.
  Signaturen sigs;
  refresh_planen(erst, sigs);

  poller->_fetch_alle();
  PollSnapshot s = schnappschuss();
  // Pointers are compared, not contents: an equal document read anew would fail.
  EXPECT_EQ(s.schwarm_data, erst.schwarm_data);
  EXPECT_EQ(s.ab_data, erst.ab_data);
  EXPECT_EQ(s.bel_data, erst.bel_data);
  RefreshPlan plan = refresh_planen(s, sigs);
  EXPECT_FALSE(plan.schwarm || plan.autobahn || plan.belegschaft || plan.offline_text);

  // Different bytes of the same length are a new document.
  antworten("/status", {.body = R"({"phase": "q", "macher": [1]})"});
  poller->_fetch_alle();
  s = schnappschuss();
  EXPECT_NE(s.schwarm_data, erst.schwarm_data);
  EXPECT_EQ(s.schwarm_data->wert["phase"], "q");
  EXPECT_EQ(s.ab_data, erst.ab_data);
  plan = refresh_planen(s, sigs);
  EXPECT_TRUE(plan.schwarm);
  EXPECT_FALSE(plan.autobahn || plan.belegschaft);

  // Back to the first bytes: read again, as they differ from the last answer.
  antworten("/status", {.body = R"({"phase": "p", "macher": [1]})"});
  poller->_fetch_alle();
  EXPECT_EQ(schnappschuss().schwarm_data->wert["phase"], "p");
}

TEST_F(PollerTest, GleicheBytesNachEinemFehlgeschlagenenDurchgang) {
  const std::string status_body = R"({"phase": "p"})";
  struct Fall {
    const char* name;
    std::function<void()> stoeren;
    const char* err;
  };
  // err is null where the text is not checked or no failure is expected. The size row lowers
  // max_bytes to 13 for a body of 14 bytes. The last row breaks nothing on the wire: it empties
  // the snapshot, and the next pass has to put the document back although its bytes are the same
  // as before.
  const Fall faelle[] = {
      {"Status 500", [&] { antworten("/status", {.status = 500}); }, "HTTP 500"},
      {"401", [&] { antworten("/status", {.status = 401}); }, TEXT_SCHLUESSEL_FALSCH},
      {"ungültiges JSON", [&] { antworten("/status", {.body = status_body + "x"}); }, nullptr},
      {"zu groß",
       [&] {
         dienst->beobachter = [&](TransferAuftrag& a) {
           if (a.url.ends_with("/status")) a.max_bytes = status_body.size() - 1;
         };
       },
       "Antwort zu groß"},
      {"Verbindung abgebrochen", [&] { antworten("/status", {.reset = true}); }, nullptr},
      {"Schnappschuss geleert",
       [&] {
         std::lock_guard<std::mutex> sperre(zustand->lock);
         zustand->snapshot = {};
       },
       nullptr},
  };
  antworten("/autobahn", {.body = R"({"lauf": 1})"});
  antworten("/belegschaft", {.body = R"({"b": 1})"});
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    antworten("/status", {.body = status_body});
    dienst->beobachter = nullptr;
    poller->_fetch_alle();
    const DokumentPtr vorher = schnappschuss().schwarm_data;
    ASSERT_TRUE(vorher);

    f.stoeren();
    poller->_fetch_alle();
    PollSnapshot s = schnappschuss();
    const bool geleert = std::string_view(f.name) == "Schnappschuss geleert";
    if (f.err) {
      EXPECT_EQ(s.err, f.err);
    }
    if (!geleert) {
      EXPECT_TRUE(s.err);
      EXPECT_EQ(s.schwarm_data, vorher);  // a failure never takes a document away
    }

    antworten("/status", {.body = status_body});
    dienst->beobachter = nullptr;
    poller->_fetch_alle();
    s = schnappschuss();
    EXPECT_FALSE(s.err);
    ASSERT_TRUE(s.schwarm_data);
    EXPECT_EQ(s.schwarm_data->wert["phase"], "p");
    EXPECT_TRUE(s.ab_data);
    EXPECT_TRUE(s.bel_data);
  }
}

// The poller keeps its connection to the service: the three requests of a pass,
// and the passes after it, need no TLS handshake of their own.
TEST_F(PollerTest, ZweiDurchgaengeTeilenEineVerbindung) {
  antworten("/status", {.body = R"({"phase": "p"})"});
  antworten("/autobahn", {.body = R"({"lauf": 1})"});
  antworten("/belegschaft", {.body = "[]"});
  poller->_fetch_alle();
  poller->_fetch_alle();
  const std::vector<Anfrage> a = server.anfragen();
  ASSERT_EQ(a.size(), 6u);
  for (const Anfrage& anfrage : a) {
    // fern_port tells connections apart: equal ports show that the requests came over the same
    // one.
    EXPECT_EQ(anfrage.fern_port, a[0].fern_port) << anfrage.pfad;
    EXPECT_EQ(anfrage.headers.find("x-token")->second, "tok");
  }
  EXPECT_FALSE(schnappschuss().err);
}

// However the server ends the connection after a complete answer, the next pass
// finds it gone and opens a fresh one, which its three requests share again.
TEST_F(PollerTest, VomServerBeendeteVerbindungWirdNeuAufgebaut) {
  using Ende = RohAntwort::Ende;
  const std::string body = R"({"b": 1})";
  const RohAntwort::Ende enden[] = {Ende::sauber, Ende::tcp_ohne_tls_abschluss, Ende::zuruecksetzen};
  antworten("/status", {.body = R"({"phase": "p"})"});
  antworten("/autobahn", {.body = R"({"lauf": 1})"});
  for (Ende ende : enden) {
    SCOPED_TRACE(static_cast<int>(ende));
    server.leeren();
    // Content-Length makes this answer complete after 8 bytes of body, so the way the connection
    // ends afterwards is no failure of this pass.
    antworten("/belegschaft",
              {.roh = RohAntwort{
                   .teile = {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body},
                   .ende = ende}});
    poller->_fetch_alle();
    antworten("/belegschaft", {.body = "[]"});
    poller->_fetch_alle();
    const std::vector<Anfrage> a = server.anfragen();
    ASSERT_EQ(a.size(), 6u);
    EXPECT_FALSE(schnappschuss().err);
    EXPECT_EQ(schnappschuss().bel_data->wert, Json::array());
    // Requests 3 to 5 are the second pass on its new connection, 0 to 2 the first pass on the one
    // that was ended.
    for (std::size_t i = 4; i < 6; ++i) EXPECT_EQ(a[i].fern_port, a[3].fern_port);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(a[i].fern_port, a[3].fern_port);
  }
}

// A body without length is complete only with the server's close_notify, also
// when it comes over the kept connection, and a close_notify of an earlier
// connection never stands in for it.
TEST_F(PollerTest, BodyOhneLaengeBrauchtAufDerBehaltenenVerbindungDasCloseNotify) {
  using Ende = RohAntwort::Ende;
  struct Fall {
    Ende ende;
    const char* err;  // null: the pass succeeds
  };
  const Fall faelle[] = {
      {Ende::sauber, nullptr},
      {Ende::tcp_ohne_tls_abschluss, "Antwort unvollständig"},
      // After a connection that the server ended properly.
      {Ende::tcp_ohne_tls_abschluss, "Antwort unvollständig"},
      {Ende::sauber, nullptr},
  };
  antworten("/autobahn", {.body = R"({"lauf": 1})"});
  antworten("/belegschaft", {.body = "[]"});
  for (const Fall& f : faelle) {
    SCOPED_TRACE(static_cast<int>(f.ende));
    antworten("/status", {.body = R"({"phase": "alt"})"});
    // A normal pass first: it stores alt and leaves a connection open, whose port is noted for the
    // check below.
    poller->_fetch_alle();
    ASSERT_FALSE(schnappschuss().err);
    const int behalten = server.anfragen().back().fern_port;
    server.leeren();
    // With neither a Content-Length nor chunks, only the end of the connection can mark the end of
    // the body.
    antworten("/status",
              {.roh = RohAntwort{.teile = {"HTTP/1.1 200 OK\r\n\r\n", R"({"phase": "neu"})"}, .ende = f.ende}});
    poller->_fetch_alle();
    const std::vector<Anfrage> a = server.anfragen();
    ASSERT_EQ(a.size(), 3u);
    // Without this the case would prove nothing about the kept connection, as a fresh one could
    // pass the later checks too.
    EXPECT_EQ(a[0].fern_port, behalten);
    PollSnapshot s = schnappschuss();
    if (f.err) {
      EXPECT_EQ(s.err, f.err);
      EXPECT_EQ(s.schwarm_data->wert["phase"], "alt");
    } else {
      EXPECT_FALSE(s.err);
      EXPECT_EQ(s.schwarm_data->wert["phase"], "neu");
    }
  }
}

// Each answer is received into the memory of the one before it: whatever their
// sizes, and with or without a length, each document is exactly its own bytes.
TEST_F(PollerTest, AntwortenInWechselnderGroesseKommenUnverfaelschtAn) {
  // Adds 9 bytes around n copies of c, so the sizes run 300009, 19, 200009, 14, 400009 and 10
  // bytes. The letter differs from row to row, so leftovers of a longer answer would show.
  const auto dokument = [](char c, std::size_t n) { return R"({"t": ")" + std::string(n, c) + R"("})"; };
  struct Fall {
    std::string body;
    bool mit_laenge;
  };
  const Fall faelle[] = {
      {dokument('a', 300000), true}, {dokument('b', 10), true},     {dokument('c', 200000), false},
      {dokument('d', 5), false},     {dokument('e', 400000), true}, {dokument('f', 1), true},
  };
  antworten("/autobahn", {.body = R"({"lauf": 1})"});
  antworten("/belegschaft", {.body = "[]"});
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.body.substr(0, 10));
    if (f.mit_laenge) {
      antworten("/status", {.body = f.body});
    } else {
      antworten("/status", {.roh = RohAntwort{.teile = {"HTTP/1.1 200 OK\r\n\r\n", f.body}}});
    }
    poller->_fetch_alle();
    PollSnapshot s = schnappschuss();
    EXPECT_FALSE(s.err);
    ASSERT_TRUE(s.schwarm_data);
    // The expected value comes from Json::parse on the sent text, not from the document the poller
    // stored.
    EXPECT_EQ(s.schwarm_data->wert, Json::parse(f.body));
  }
}

}  // namespace
}  // namespace tandrel::test
