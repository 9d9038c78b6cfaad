// Every call the console makes to the service meets every fault the HTTPS test
// server can produce, one cell per pair. Each cell checks what the console
// shows, that the call never holds the UI thread, that the token stays with the
// service's origin, that nothing is written, and that the same call succeeds
// again by itself once the fault is gone.
//
// Cells that differ by their nature, not skipped silently:
// - a plug-in's blocking fetch runs on the thread its plug-in calls it from,
//   the UI thread; the cell checks that it does, instead of the UI queue;
// - the download reads no JSON: invalid UTF-8, a byte-order mark and a JSON
//   list are just bytes there, refused as too small for an executable;
// - a POST follows no redirect: its three redirect cells show the 302;
// - the pipeline and pool rows of the poll pass have no cells of their own
//   for faults of the address (see nicht_anwendbar).
//
// The bounds that make a fault visible (time-outs, size caps) are shortened per
// transfer by the console's transfer observer, after it has checked the bounds
// the console chose. Each shortening leaves only one bound able to fire, so no
// cell depends on which of two clocks runs out first.

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "settings/update_datei.hpp"
#include "support/server_fixture.hpp"
#include "support/test_ca.hpp"
#include "ui/fehlertext.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// The call sites. The poll pass has three rows, each of which meets the faults
// of an answer on its own.
enum class Ort { status, autobahn, belegschaft, auftrag, chat, keys, key, update_meta, download, fetch, fetch_async };

enum class Fehler {
  abgewiesen,     // nothing listens on the port
  reset_im_body,  // half a body, then a TCP reset
  stockt,         // half a body, then nothing more
  schweigt,       // the connection is accepted, but no byte ever comes back
  troepfelt,      // one byte at a time, steadily, for ever
  s401,
  s400,
  s404,
  s500,
  s502,
  s503,
  s504,
  schleife,         // a redirect to itself
  fremde_herkunft,  // a redirect to another origin
  https_zu_http,    // a redirect to plain HTTP
  utf8,             // invalid UTF-8
  bom,              // a byte-order mark before the JSON
  leer,             // an empty 200 answer
  kein_objekt,      // a JSON list
  zu_gross,         // beyond the size cap
  fremde_ca,        // a certificate of an authority the console does not trust
  falscher_name,    // a certificate for another host
  abgelaufen,       // an expired certificate
};

struct OrtInfo {
  Ort ort;
  const char* name;
  const char* pfad;  // on the server
  bool post;
  std::chrono::seconds zeitlimit;  // the bound the console must choose
};

const OrtInfo ORTE[] = {
    {Ort::status, "PollStatus", "/tandrel-api/status", false, 8s},
    {Ort::autobahn, "PollAutobahn", "/tandrel-api/autobahn", false, 8s},
    {Ort::belegschaft, "PollBelegschaft", "/tandrel-api/belegschaft", false, 8s},
    {Ort::auftrag, "Auftrag", "/tandrel-api/auftrag", true, 10s},
    {Ort::chat, "Chat", "/tandrel-api/chat", true, 20s},
    {Ort::keys, "KeyListe", "/tandrel-api/keys", false, 8s},
    {Ort::key, "KeySpeichern", "/tandrel-api/key", true, 10s},
    {Ort::update_meta, "VersionPruefen", "/tandrel-api/update_meta", false, 8s},
    {Ort::download, "Download", "/tandrel/TandrelClient", false, 180s},
    {Ort::fetch, "PluginFetch", "/tandrel-api/daten", false, 15s},
    {Ort::fetch_async, "PluginFetchAsync", "/tandrel-api/daten", false, 15s},
};

const OrtInfo& info(Ort ort) {
  for (const OrtInfo& i : ORTE) {
    if (i.ort == ort) return i;
  }
  throw std::logic_error("unbekannter Ort");
}

bool ist_poll(Ort o) { return o == Ort::status || o == Ort::autobahn || o == Ort::belegschaft; }
bool ist_plugin(Ort o) { return o == Ort::fetch || o == Ort::fetch_async; }

// A fault of the address itself (no server, or the wrong certificate) rather
// than of one answer: the console is pointed at a port of its own for it.
bool ist_adressfehler(Fehler f) {
  return f == Fehler::abgewiesen || f == Fehler::schweigt || f == Fehler::fremde_ca || f == Fehler::falscher_name ||
         f == Fehler::abgelaufen;
}

int status_von(Fehler f) {
  switch (f) {
    case Fehler::s401:
      return 401;
    case Fehler::s400:
      return 400;
    case Fehler::s404:
      return 404;
    case Fehler::s500:
      return 500;
    case Fehler::s502:
      return 502;
    case Fehler::s503:
      return 503;
    case Fehler::s504:
      return 504;
    default:
      return 0;
  }
}

const std::map<Fehler, const char*> FEHLER_NAMEN = {
    {Fehler::abgewiesen, "Abgewiesen"},
    {Fehler::reset_im_body, "ResetImBody"},
    {Fehler::stockt, "Stockt"},
    {Fehler::schweigt, "Schweigt"},
    {Fehler::troepfelt, "Troepfelt"},
    {Fehler::s401, "Status401"},
    {Fehler::s400, "Status400"},
    {Fehler::s404, "Status404"},
    {Fehler::s500, "Status500"},
    {Fehler::s502, "Status502"},
    {Fehler::s503, "Status503"},
    {Fehler::s504, "Status504"},
    {Fehler::schleife, "WeiterleitungSchleife"},
    {Fehler::fremde_herkunft, "WeiterleitungFremd"},
    {Fehler::https_zu_http, "WeiterleitungHttp"},
    {Fehler::utf8, "UngueltigesUtf8"},
    {Fehler::bom, "Bom"},
    {Fehler::leer, "Leer"},
    {Fehler::kein_objekt, "KeinObjekt"},
    {Fehler::zu_gross, "ZuGross"},
    {Fehler::fremde_ca, "FremdeCa"},
    {Fehler::falscher_name, "FalscherName"},
    {Fehler::abgelaufen, "Abgelaufen"},
};

// What the exchange ends with for a fault at a site, before the site words it.
struct Kern {
  enum class Art { erfolg, kein_objekt, status, meldung };
  Art art = Art::meldung;
  int status = 0;
  std::string meldung{};
};

// The failure messages of the service link; the download reads no JSON, so an
// answer that is no executable fails its size test there.
Kern kern(Fehler f, Ort ort) {
  const bool folgt = !info(ort).post;
  const bool download = ort == Ort::download;
  const auto meldung = [](std::string m) { return Kern{Kern::Art::meldung, 0, std::move(m)}; };
  const auto status = [](int s) { return Kern{Kern::Art::status, s, "HTTP " + std::to_string(s)}; };
  switch (f) {
    case Fehler::abgewiesen:
      return meldung("keine Verbindung zum Dienst");
    case Fehler::reset_im_body:
      return meldung("Antwort unvollständig");
    case Fehler::stockt:
      return meldung("Zeitüberschreitung: keine Daten seit 1 s");
    case Fehler::schweigt:
      return meldung("Zeitüberschreitung beim Verbinden");
    case Fehler::troepfelt:
      return meldung(download ? "Zeitüberschreitung: Datenrate zu gering" : "Zeitüberschreitung: Antwort zu langsam");
    case Fehler::schleife:
      return folgt ? meldung("zu viele Weiterleitungen") : status(302);
    case Fehler::fremde_herkunft:
      return folgt ? Kern{Kern::Art::erfolg} : status(302);
    case Fehler::https_zu_http:
      return folgt ? meldung("Weiterleitung ohne HTTPS abgelehnt") : status(302);
    case Fehler::utf8:
      return meldung(download ? "Download zu klein" : "ungültiges UTF-8");
    case Fehler::bom:
      return meldung(download ? "Download zu klein" : "UTF-8-BOM nicht erlaubt");
    case Fehler::leer:
      return meldung("leere Antwort");
    case Fehler::kein_objekt:
      return download ? meldung("Download zu klein") : Kern{Kern::Art::kein_objekt};
    case Fehler::zu_gross:
      return meldung("Antwort zu groß");
    case Fehler::fremde_ca:
      return meldung("Zertifikat nicht vertrauenswürdig");
    case Fehler::falscher_name:
      return meldung("Zertifikat passt nicht zum Host");
    case Fehler::abgelaufen:
      return meldung("Zertifikat nicht vertrauenswürdig");
    default:
      return status(status_von(f));
  }
}

// What a site shows once its call has ended: empty text where it shows no
// failure (a poll pass without error, a key list read).
struct Gezeigt {
  std::string text;
  std::string fehlercode{};  // plug-in calls: the error code, empty on success
};

// The text each site shows for a fault's outcome: the fixed texts of each site,
// the failure's message cut to the site's length behind its prefix.
Gezeigt erwartet(Ort ort, const Kern& k) {
  using A = Kern::Art;
  const bool ok = k.art == A::erfolg || k.art == A::kein_objekt;
  switch (ort) {
    case Ort::status:
    case Ort::autobahn:
    case Ort::belegschaft:
      if (ok) return {""};
      if (k.art == A::status) {
        return {std::string("offline — ") +
                (k.status == 401 ? "Schlüssel falsch/fehlt" : "HTTP " + std::to_string(k.status))};
      }
      return {"offline — " + kuerze(k.meldung, 40)};
    case Ort::auftrag:
    case Ort::chat: {
      const std::size_t n = ort == Ort::auftrag ? 30 : 60;
      if (k.art == A::erfolg) return {ort == Ort::auftrag ? "in Queue (Platz 3) ✓" : "hallo zurück"};
      if (k.art == A::kein_objekt) return {kuerze("Antwort ist kein JSON-Objekt", n)};
      if (k.art == A::status) return {k.status == 401 ? "Schlüssel falsch" : "Fehler " + std::to_string(k.status)};
      return {kuerze(k.meldung, n)};
    }
    case Ort::keys:
      if (ok) return {""};
      return {"Keys laden fehlgeschlagen: " + kuerze(k.meldung, 40)};
    case Ort::key:
      if (k.art == A::erfolg) return {"✓ openai gespeichert. Aktive Quellen: openai"};
      if (k.art == A::kein_objekt) return {kuerze("Antwort ist kein JSON-Objekt", 50)};
      if (k.art == A::status) {
        if (k.status == 401) return {"Schlüssel falsch"};
        if (k.status == 400) return {"Unbekannter Provider (400)"};
        return {"Fehler " + std::to_string(k.status)};
      }
      return {kuerze(k.meldung, 50)};
    case Ort::update_meta:
      if (k.art == A::erfolg) return {"Neue Version v375 verfügbar (installiert: v374)."};
      if (k.art == A::kein_objekt) return {"Prüfen fehlgeschlagen: " + kuerze("Antwort ist kein JSON-Objekt", 40)};
      if (k.art == A::status) {
        return {k.status == 401 ? "Schlüssel falsch/fehlt"
                                : "Prüfen fehlgeschlagen (" + std::to_string(k.status) + ")"};
      }
      return {"Prüfen fehlgeschlagen: " + kuerze(k.meldung, 40)};
    case Ort::download:
      if (ok) return {"Update geladen — starte neu…"};
      return {"Update fehlgeschlagen: " + kuerze(k.meldung, 60)};
    case Ort::fetch:
    case Ort::fetch_async:
      if (ok) return {"", ""};
      if (k.art == A::status) return {k.meldung, "TANDREL STATUS " + std::to_string(k.status)};
      if (k.meldung == "Antwort zu groß") return {PLUGIN_TEXT_ZU_GROSS, "TANDREL ZU_GROSS"};
      return {k.meldung, "TANDREL FEHLER"};
  }
  return {};
}

// A cell that would only repeat another one, with the reason the table gives.
const char* nicht_anwendbar(Ort ort, Fehler f) {
  if ((ort == Ort::autobahn || ort == Ort::belegschaft) && ist_adressfehler(f)) {
    return "a fault of the address fails all three rows of a pass alike; the status row's cell holds it";
  }
  return nullptr;
}

// The executable the update offers: above the least size of a real build.
const std::string& exe_bytes() {
  static const std::string bytes(MIN_UPDATE_BYTES + 4096, 'x');
  return bytes;
}

constexpr const char* STATUS_DOKUMENT = R"({"phase": "läuft", "lauf": 7, "macher": []})";
constexpr const char* STATUS_NORMAL = "● läuft · Lauf 7";
// The size cap the cells shorten a JSON answer's cap to, and the download's.
constexpr std::size_t TEST_CAP = 64 * 1024;
constexpr std::size_t TEST_DOWNLOAD_CAP = MIN_UPDATE_BYTES + 64 * 1024;

// The good answer of every route, for the server that serves the console and
// for those that take its place.
void gut_skripten(TestServer& s) {
  s.setze_json("GET", "/tandrel-api/status", STATUS_DOKUMENT);
  s.setze_json("GET", "/tandrel-api/autobahn", R"({"lauf": 7})");
  s.setze_json("GET", "/tandrel-api/belegschaft", R"({"openai": {"llm": ["m1"]}})");
  s.setze_json("POST", "/tandrel-api/auftrag", R"({"position": 3})");
  s.setze_json("POST", "/tandrel-api/chat", R"({"antwort": "hallo zurück", "model": "m", "provider": "p"})");
  s.setze_json("GET", "/tandrel-api/keys", R"({"provider": [{"provider": "openai", "gesetzt": true}]})");
  s.setze_json("POST", "/tandrel-api/key", R"({"ok": true, "aktiv": ["openai"]})");
  s.setze_json("GET", "/tandrel-api/update_meta",
               R"({"version": 375, "sha256": ")" + sha256_hex(exe_bytes()) + R"("})");
  s.setze("GET", "/tandrel/TandrelClient", Antwort{.body = exe_bytes()});
  s.setze_json("GET", "/tandrel-api/daten", R"({"wert": 1})");
}

std::string json_koerper(std::size_t groesse) {
  std::string text = R"({"a": ")";
  text.append(groesse, 'x');
  return text + R"("})";
}

Antwort json_antwort(std::string body) {
  return Antwort{.body = std::move(body), .headers = {{"Content-Type", "application/json"}}};
}

// Every file below a folder with its content, to show that nothing was written.
std::map<std::string, std::string> dateien_unter(const std::filesystem::path& ordner) {
  std::map<std::string, std::string> dateien;
  for (const auto& eintrag : std::filesystem::recursive_directory_iterator(ordner)) {
    if (!eintrag.is_regular_file()) continue;
    std::ifstream f(eintrag.path(), std::ios::binary);
    std::ostringstream inhalt;
    inhalt << f.rdbuf();
    dateien[eintrag.path().string()] = inhalt.str();
  }
  return dateien;
}

// What the console's transfer observer saw of the cell's own call.
struct Beobachtung {
  std::mutex mutex;
  std::condition_variable cv;
  bool gesehen = false;
  bool auf_ui_thread = false;
  bool ui_bedient = false;  // the UI queue ran a job while the call waited for it
  bool ende = false;
  std::size_t aufrufe = 0;  // calls of the cell's site so far
  std::vector<std::string> falsche_grenzen;
};

// Checks the bounds the console chose for the call, then leaves only the one
// bound able to fire that the fault is about.
void grenzen_pruefen_und_kuerzen(Ort ort, Fehler fehler, Beobachtung& beobachtung, TransferAuftrag& a) {
  const OrtInfo& o = info(ort);
  const bool download = ort == Ort::download;
  const std::size_t cap = download ? MAX_DOWNLOAD_BYTES : ist_plugin(ort) ? PLUGIN_MAX_ANTWORT_BYTES : MAX_JSON_BYTES;
  const auto gesamt = download ? 0ms : std::chrono::milliseconds(JSON_GESAMTLIMIT_FAKTOR * o.zeitlimit);
  std::string falsch;
  if (a.zeitlimit != o.zeitlimit) falsch += " zeitlimit";
  if (a.max_bytes != cap) falsch += " max_bytes";
  if (a.gesamtlimit != gesamt) falsch += " gesamtlimit";
  if (download && (a.mindestrate != DOWNLOAD_MINDESTRATE || a.raten_fenster != DOWNLOAD_RATENFENSTER)) {
    falsch += " mindestrate";
  }
  if (!falsch.empty()) {
    std::lock_guard<std::mutex> s(beobachtung.mutex);
    beobachtung.falsche_grenzen.push_back(a.url + ":" + falsch);
  }
  switch (fehler) {
    case Fehler::stockt:
    case Fehler::schweigt:
      a.zeitlimit = 1s;
      a.gesamtlimit = a.gesamtlimit.count() ? 600s : 0s;
      a.raten_fenster = 600s;
      break;
    case Fehler::troepfelt:
      a.zeitlimit = 600s;
      if (download) {
        a.raten_fenster = 1s;
      } else {
        a.gesamtlimit = 800ms;
      }
      break;
    case Fehler::zu_gross:
      a.max_bytes = download ? TEST_DOWNLOAD_CAP : TEST_CAP;
      break;
    default:
      break;
  }
}

struct Zelle {
  Ort ort;
  Fehler fehler;
};

void PrintTo(const Zelle& z, std::ostream* os) { *os << info(z.ort).name << "_" << FEHLER_NAMEN.at(z.fehler); }

std::string zellen_name(const ::testing::TestParamInfo<Zelle>& p) {
  return std::string(info(p.param.ort).name) + "_" + FEHLER_NAMEN.at(p.param.fehler);
}

std::vector<Zelle> alle_zellen() {
  std::vector<Zelle> zellen;
  for (const OrtInfo& o : ORTE) {
    for (const auto& [f, name] : FEHLER_NAMEN) zellen.push_back({o.ort, f});
  }
  return zellen;
}

// A port that refuses connections: bound, but not listening. Released for
// the server that takes its place.
class GesperrterPort {
 public:
  explicit GesperrterPort(bool lauschen) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int ja = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
    sockaddr_in adresse{};
    adresse.sin_family = AF_INET;
    adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    adresse.sin_port = 0;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0) throw std::runtime_error("bind");
    socklen_t laenge = sizeof adresse;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&adresse), &laenge);
    port_ = ntohs(adresse.sin_port);
    // Listening without ever accepting: the kernel completes the handshake
    // and the client's first bytes wait in the queue unanswered.
    if (lauschen && ::listen(fd_, 16) != 0) throw std::runtime_error("listen");
  }
  ~GesperrterPort() { ::close(fd_); }
  GesperrterPort(const GesperrterPort&) = delete;
  GesperrterPort& operator=(const GesperrterPort&) = delete;
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

class FehlerMatrixTest : public ServerClientTest, public ::testing::WithParamInterface<Zelle> {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    ort = GetParam().ort;
    fehler = GetParam().fehler;
    if (const char* grund = nicht_anwendbar(ort, fehler)) GTEST_SKIP() << grund;
    ui_thread = std::this_thread::get_id();
    gut_skripten(server);
    mit_token("tok");
    konfig.exe = home.pfad() / "TandrelClient";
    konfig.verteilt = true;
    konfig.neustart = [this](const NeustartDateien&) { ++neustarts; };
    // The poll cells need pass after pass; the others one pass is enough.
    if (ist_poll(ort)) {
      konfig.poll_pause = 20ms;
      konfig.refresh_takt = 20ms;
    }
    // Captures only values and shared state: a worker may still be inside a
    // call when the fixture is gone.
    konfig.transfer_beobachter = [o = ort, f = fehler, b = beobachtung, ui = tk->ui(),
                                  ui_id = ui_thread](TransferAuftrag& a) {
      // A fault of the address meets every row of a pass; each must give up as soon.
      // A fault of the address meets the console's other calls there too (the
      // poller's, the key list of the settings window): they give up as soon.
      const bool eigene_zeile = a.url.ends_with(info(o).pfad);
      if (!eigene_zeile) {
        if (f == Fehler::schweigt) a.zeitlimit = std::chrono::milliseconds(500);
        return;
      }
      grenzen_pruefen_und_kuerzen(o, f, *b, a);
      std::unique_lock<std::mutex> sperre(b->mutex);
      ++b->aufrufe;
      if (b->gesehen) return;
      b->gesehen = true;
      if (std::this_thread::get_id() == ui_id) {
        b->auf_ui_thread = true;
        return;
      }
      // The call waits here, off the UI thread, until the UI thread has run a
      // job of its queue: proof that the event loop goes on meanwhile.
      ui->post([b] {
        std::lock_guard<std::mutex> s(b->mutex);
        b->ui_bedient = true;
        b->cv.notify_all();
      });
      b->cv.wait_for(sperre, 20s, [&] { return b->ui_bedient || b->ende; });
    };
    if (ist_adressfehler(fehler)) adresse_stoeren();
    if (fehler == Fehler::fremde_herkunft || fehler == Fehler::https_zu_http) {
      zweit = std::make_unique<TestServer>();
      klar = std::make_unique<TestServerHttp>();
      gut_skripten(*zweit);
      gut_skripten(*klar);
    }
  }

  void TearDown() override {
    {
      std::lock_guard<std::mutex> s(beobachtung->mutex);
      beobachtung->ende = true;
    }
    beobachtung->cv.notify_all();
    ServerClientTest::TearDown();
  }

  // Points the console's base address of the cell's site at a port of its own
  // that fails as the fault says; the other base address stays with the server.
  void adresse_stoeren() {
    int port = 0;
    switch (fehler) {
      case Fehler::abgewiesen:
        sperre = std::make_unique<GesperrterPort>(false);
        port = sperre->port();
        break;
      case Fehler::schweigt:
        sperre = std::make_unique<GesperrterPort>(true);
        port = sperre->port();
        break;
      default:
        front = std::make_unique<TestServer>("127.0.0.1", Protokoll::https,
                                             fehler == Fehler::fremde_ca       ? ServerZertifikat::fremde_ca
                                             : fehler == Fehler::falscher_name ? ServerZertifikat::falscher_name
                                                                               : ServerZertifikat::abgelaufen);
        gut_skripten(*front);
        port = front->port();
        break;
    }
    gestoerter_port = port;
    const std::string basis = "https://localhost:" + std::to_string(port);
    if (ort == Ort::download) {
      konfig.basis = basis + "/tandrel";
    } else {
      konfig.api = basis + "/tandrel-api";
    }
  }

  // The fault on the site's route of the server, or nothing for a fault of the address.
  void fehler_skripten() {
    const OrtInfo& o = info(ort);
    const char* methode = o.post ? "POST" : "GET";
    const std::string ziel = std::string(o.pfad);
    Antwort a;
    switch (fehler) {
      case Fehler::reset_im_body:
        a.roh =
            RohAntwort{{"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n{\"a\": 1, "},
                       0ms,
                       RohAntwort::Ende::zuruecksetzen};
        break;
      case Fehler::stockt:
        a = json_antwort(json_koerper(64));
        a.stockt = true;
        // Until the console hangs up: only its own bound can end the wait.
        a.stock_dauer = 600s;
        break;
      case Fehler::troepfelt: {
        RohAntwort roh;
        roh.teile.push_back("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n");
        roh.teile.resize(roh.teile.size() + 1000, "x");
        roh.takt = 100ms;
        a.roh = std::move(roh);
        break;
      }
      case Fehler::schleife:
        a.weiterleitung = server.basis_url() + ziel;
        break;
      case Fehler::fremde_herkunft:
        a.weiterleitung = zweit->basis_url() + ziel;
        break;
      case Fehler::https_zu_http:
        a.weiterleitung = klar->basis_url() + ziel;
        break;
      case Fehler::utf8:
        a = json_antwort("{\"a\": \"\xC3\x28\"}");
        break;
      case Fehler::bom:
        a = json_antwort("\xEF\xBB\xBF{\"a\": 1}");
        break;
      case Fehler::leer:
        a = json_antwort("");
        break;
      case Fehler::kein_objekt:
        a = json_antwort("[1, 2]");
        break;
      case Fehler::zu_gross:
        a = json_antwort(json_koerper(ort == Ort::download ? TEST_DOWNLOAD_CAP : TEST_CAP));
        break;
      default:
        if (ist_adressfehler(fehler)) return;
        a.status = status_von(fehler);
        a.body = "{}";
        break;
    }
    server.setze(methode, ziel, std::move(a));
  }

  // The fault goes away: the route answers well again, or a good server takes
  // the place of the faulty address.
  void fehler_beheben() {
    gut_skripten(server);
    if (!ist_adressfehler(fehler)) return;
    sperre.reset();
    front.reset();
    ersatz = std::make_unique<TestServer>("127.0.0.1", Protokoll::https, ServerZertifikat::gueltig, gestoerter_port);
    gut_skripten(*ersatz);
  }

  // Waits, serving events, until the cell's call has met the observer and
  // been let go; arbeit_abwarten holds the UI thread, so it must come after.
  bool beobachtet_abwarten() {
    return warte_bis(*tk, [&] {
      std::lock_guard<std::mutex> s(beobachtung->mutex);
      return beobachtung->gesehen && (beobachtung->ui_bedient || beobachtung->auf_ui_thread);
    });
  }
  bool abwarten() { return beobachtet_abwarten() && arbeit_abwarten(); }

  // Opens the settings window and waits for its key list.
  void einstellungen_oeffnen() {
    app->_einstellungen();
    // The window loads the key list at once: for the key list's cell, the cell's call.
    ASSERT_TRUE(ort == Ort::keys ? abwarten() : arbeit_abwarten());
  }

  std::string ctx_befehl(const char* name) { return rufe({"dict", "get", app->plugin_kontext().ctx(), name}); }

  // Starts the site's call (for a download after a check that offered the
  // update) and waits until it has ended and the site shows its outcome.
  Gezeigt ausloesen() {
    switch (ort) {
      case Ort::status:
      case Ort::autobahn:
      case Ort::belegschaft:
        return poll_abwarten();
      case Ort::auftrag:
        rufe({app->fenster().auftrag, "delete", 0, "end"});
        rufe({app->fenster().auftrag, "insert", 0, "bau was"});
        app->_senden();
        EXPECT_TRUE(abwarten());
        return {cget(app->fenster().send_msg, "-text")};
      case Ort::chat: {
        ChatAnsicht& c = app->chat_ansicht();
        rufe({c._chat_text, "configure", "-state", "normal"});
        rufe({c._chat_text, "delete", "1.0", "end"});
        rufe({c._chat_text, "configure", "-state", "disabled"});
        rufe({c._chat_entry, "insert", 0, "hallo"});
        c._chat_senden();
        EXPECT_TRUE(abwarten());
        // The transcript: "Du:", the message, the answer's head, the answer.
        const std::string verlauf = rufe({c._chat_text, "get", "1.0", "end-1c"});
        return {verlauf};
      }
      case Ort::keys:
        app->einstellungen()._keys_laden();
        EXPECT_TRUE(abwarten());
        return {cget(app->einstellungen().key_msg, "-text")};
      case Ort::key: {
        Einstellungen& e = app->einstellungen();
        rufe({"set", e.prov_var, "openai"});
        rufe({e.key_entry, "delete", 0, "end"});
        rufe({e.key_entry, "insert", 0, "sk-1"});
        e._key_speichern();
        EXPECT_TRUE(abwarten());
        return {cget(e.key_msg, "-text")};
      }
      case Ort::update_meta:
        app->einstellungen()._update_pruefen();
        EXPECT_TRUE(abwarten());
        return {cget(app->einstellungen().upd_msg, "-text")};
      case Ort::download: {
        Einstellungen& e = app->einstellungen();
        e._update_pruefen();
        EXPECT_TRUE(arbeit_abwarten());
        EXPECT_EQ(cget(e.upd_msg, "-text"), "Neue Version v375 verfügbar (installiert: v374).");
        e._update_laden();
        EXPECT_TRUE(abwarten());
        return {cget(e.upd_msg, "-text")};
      }
      case Ort::fetch: {
        const TclAusgang a = fangen({ctx_befehl("fetch"), "daten"});
        return {a.code == 0 ? "" : a.ergebnis, a.fehlercode};
      }
      case Ort::fetch_async: {
        rufe({"set", "::matrix_antwort", ""});
        rufe({"proc", "::matrix_rueckruf", "args", "set ::matrix_antwort $args"});
        rufe({ctx_befehl("fetch_async"), "daten", "::matrix_rueckruf"});
        EXPECT_TRUE(abwarten());
        EXPECT_TRUE(warte_bis(*tk, [&] { return !rufe({"set", "::matrix_antwort"}).empty(); }));
        const std::vector<std::string> antwort = tk->rufe_liste({"set", "::matrix_antwort"});
        if (!antwort.empty() && antwort[0] == "ok") return {"", ""};
        if (antwort.size() != 3) return {"<Rückruf: " + rufe({"set", "::matrix_antwort"}) + ">"};
        return {antwort[1], antwort[2]};
      }
    }
    return {};
  }

  // Waits until a pass that met the route has ended: once the route has been
  // met, the pass under way when the passes are counted (that one, or a later
  // one) ends. Then the status line's offline text once the refresh tick
  // shows the pass's error.
  Gezeigt poll_abwarten() {
    EXPECT_TRUE(warte_bis(*tk, [&] {
      std::lock_guard<std::mutex> s(beobachtung->mutex);
      return beobachtung->aufrufe >= 1;
    }));
    const auto gezaehlt = app->zustand->durchlaeufe.load();
    EXPECT_TRUE(warte_bis(*tk, [&] { return app->zustand->durchlaeufe.load() > gezaehlt; }));
    std::optional<std::string> err;
    {
      std::lock_guard<std::mutex> sperre(app->zustand->lock);
      err = app->zustand->snapshot.err;
    }
    if (!err) return {""};
    const std::string text = "offline — " + *err;
    EXPECT_TRUE(warte_bis(*tk, [&] { return cget(app->fenster().status, "-text") == text; }))
        << cget(app->fenster().status, "-text");
    return {text};
  }

  Ort ort{};
  Fehler fehler{};
  std::thread::id ui_thread;
  std::shared_ptr<Beobachtung> beobachtung = std::make_shared<Beobachtung>();
  std::unique_ptr<TestServer> zweit;
  std::unique_ptr<TestServer> klar;
  std::unique_ptr<TestServer> front;
  std::unique_ptr<GesperrterPort> sperre;
  std::unique_ptr<TestServer> ersatz;
  int gestoerter_port = 0;
  int neustarts = 0;
};

TEST_P(FehlerMatrixTest, ZeigtFehlerBlockiertNichtsUndErholtSich) {
  fehler_skripten();
  starten();
  if (ort == Ort::keys || ort == Ort::key || ort == Ort::update_meta || ort == Ort::download) {
    if (ort == Ort::keys) server.setze_json("GET", "/tandrel-api/keys", R"({"provider": []})");
    einstellungen_oeffnen();
    if (ort == Ort::keys) fehler_skripten();
  }
  const auto vorher = dateien_unter(home.pfad());

  const Kern k = kern(fehler, ort);
  const Gezeigt soll = erwartet(ort, k);
  const Gezeigt ist = ausloesen();
  if (ort == Ort::chat) {
    // A failure shows as a note of its own in the transcript.
    const std::string zeile = k.art == Kern::Art::erfolg ? soll.text : "Fehler: " + soll.text;
    EXPECT_NE(ist.text.find("\n" + zeile + "\n"), std::string::npos) << "Verlauf: " << ist.text << "\nsoll: " << zeile;
  } else {
    EXPECT_EQ(ist.text, soll.text);
    if (ist_plugin(ort)) {
      EXPECT_EQ(ist.fehlercode, soll.fehlercode);
    }
  }

  // The call ran off the UI thread, which kept serving its queue meanwhile;
  // only a plug-in's blocking fetch runs where its plug-in calls it.
  {
    std::lock_guard<std::mutex> s(beobachtung->mutex);
    EXPECT_TRUE(beobachtung->gesehen) << "der Aufruf wurde nie gesendet";
    if (ort == Ort::fetch) {
      EXPECT_TRUE(beobachtung->auf_ui_thread);
    } else {
      EXPECT_FALSE(beobachtung->auf_ui_thread);
      EXPECT_TRUE(beobachtung->ui_bedient);
    }
    EXPECT_TRUE(beobachtung->falsche_grenzen.empty()) << ::testing::PrintToString(beobachtung->falsche_grenzen);
  }

  // The token never leaves the service's origin: the other servers never see it.
  for (TestServer* anderer : {zweit.get(), klar.get()}) {
    if (anderer == nullptr) continue;
    for (const Anfrage& a : anderer->anfragen()) {
      EXPECT_EQ(a.headers.count("x-token"), 0u) << "Token an " << anderer->basis_url() << a.pfad;
    }
  }
  if (klar) {
    EXPECT_TRUE(klar->anfragen().empty()) << "eine Anfrage ging unverschlüsselt hinaus";
  }
  if (fehler == Fehler::fremde_herkunft && !info(ort).post) {
    EXPECT_FALSE(zweit->anfragen().empty()) << "die Weiterleitung wurde nicht verfolgt";
  }

  // Nothing was written: not the token file, not the plug-in store, not the update.
  if (k.art != Kern::Art::erfolg || ort != Ort::download) {
    EXPECT_EQ(dateien_unter(home.pfad()), vorher);
    EXPECT_EQ(neustarts, 0);
  }

  // Once the fault is gone the same call succeeds again, by itself for the poll pass.
  const bool war_fehler = !soll.text.empty() || !soll.fehlercode.empty();
  if (!war_fehler || (ort == Ort::download && k.art == Kern::Art::erfolg)) return;
  fehler_beheben();
  if (ist_poll(ort)) {
    EXPECT_TRUE(warte_bis(*tk, [&] { return cget(app->fenster().status, "-text") == STATUS_NORMAL; }))
        << cget(app->fenster().status, "-text");
    return;
  }
  const Gezeigt danach = ausloesen();
  const Gezeigt gut = erwartet(ort, Kern{Kern::Art::erfolg});
  if (ort == Ort::chat) {
    EXPECT_NE(danach.text.find("\n" + gut.text + "\n"), std::string::npos) << danach.text;
  } else if (ort == Ort::keys) {
    EXPECT_FALSE(tk->rufe_liste({"winfo", "children", app->einstellungen().keys_box}).empty());
  } else {
    EXPECT_EQ(danach.text, gut.text);
    EXPECT_EQ(danach.fehlercode, gut.fehlercode);
  }
  if (ort == Ort::download) {
    EXPECT_EQ(neustarts, 1);
  }
}

INSTANTIATE_TEST_SUITE_P(Zellen, FehlerMatrixTest, ::testing::ValuesIn(alle_zellen()), zellen_name);

}  // namespace
}  // namespace tandrel::test
