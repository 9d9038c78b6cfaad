#include "demo_dienst.hpp"

// The installed httplib is built with TLS support, which changes the layout of
// httplib::Request; compiling without the switch would corrupt memory silently.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#error "demo_dienst.cpp needs -DCPPHTTPLIB_OPENSSL_SUPPORT (pkg-config cpp-httplib)"
#endif
#include <httplib.h>
#include <openssl/crypto.h>
#include <sys/socket.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "dienst_datei.hpp"
#include "exe_datei.hpp"
#include "stoerungen.hpp"
#include "ui/aussehen.hpp"
#include "ui/dokument.hpp"
#include "verbindung_stoeren.hpp"

namespace tandrel::demo {

using namespace std::chrono_literals;

namespace {

constexpr const char* JSON_TYP = "application/json";

// Enough workers that a few stalled answers cannot starve the console's polls.
constexpr std::size_t ARBEITER = 16;
// How often the swarm moves on, and how often a waiting answer looks for its peer.
constexpr auto TAKT = 200ms;
constexpr auto PRUEF_INTERVALL = 20ms;
constexpr auto START_FRIST = 10s;

// A text member of a request body, trimmed; empty when absent or no text.
std::string text_member(const Json& objekt, const char* name) {
  const Json* wert = feld(objekt, name);
  return (wert && wert->is_string()) ? ohne_rand(wert->get_ref<const Json::string_t&>()) : std::string();
}

bool beginnt_mit(const std::string& text, const std::string& anfang) { return text.rfind(anfang, 0) == 0; }

}  // namespace

struct DemoDienst::Antwort {
  int status = 200;
  std::string body;
  std::string typ = JSON_TYP;
  std::shared_ptr<const std::string> bytes;  // the download, served without a copy

  static Antwort json(int status, const Json& wert) { return {status, json_schreiben(wert), JSON_TYP, nullptr}; }
  static Antwort fehler(int status, const std::string& text) { return json(status, Json{{"fehler", text}}); }
};

DemoDienst::DemoDienst(Konfiguration konfiguration) : k_(std::move(konfiguration)) {
  token_ = k_.token.empty() ? zufallstoken() : k_.token;
  zertifikate_ = zertifikate_bereitstellen(k_.daten);
  if (k_.exe_datei) {
    auto bytes = exe_lesen(*k_.exe_datei);
    if (!bytes) throw std::runtime_error("--exe-datei: " + k_.exe_datei->string() + " ist nicht lesbar oder zu groß");
    exe_ = std::make_shared<const std::string>(std::move(*bytes));
  } else {
    exe_ = std::make_shared<const std::string>(platzhalter_exe());
  }
  exe_sha256_ = sha256_hex(*exe_);
  // The digest of other bytes: as long as the true one, and never equal to it.
  if (k_.falsche_pruefsumme) exe_sha256_ = sha256_hex(*exe_ + "falsch");
  const unsigned saat = k_.saat ? *k_.saat : std::random_device{}();
  zufall_.seed(saat + 1);
  schwarm_ = std::make_unique<Schwarm>(k_.pool, saat);
  if (k_.gross != GrossModus::aus) {
    gross_ = std::make_unique<GrosseDokumente>(k_.gross == GrossModus::wechselnd, k_.pool, saat);
  }

  auto server = std::make_unique<httplib::SSLServer>(zertifikate_.server_pem.c_str(), zertifikate_.server_key.c_str());
  if (!server->is_valid()) throw std::runtime_error("Server-Zertifikat oder -Schlüssel unbrauchbar");
  server->new_task_queue = [] { return new httplib::ThreadPool(ARBEITER); };
  // The console opens a connection per request; a short keep-alive lets the server stop quickly.
  server->set_keep_alive_timeout(1);
  server->set_tcp_nodelay(true);
  server->set_payload_max_length(MAX_ANFRAGE_BYTES);
  // httplib's own options add SO_REUSEPORT, with which a second service would share
  // a port that is in use instead of failing; SO_REUSEADDR alone only allows a quick restart.
  server->set_socket_options([](socket_t sock) {
    int ja = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &ja, sizeof ja);
  });
  const httplib::Server::Handler handler = [this](const httplib::Request& req, httplib::Response& res) {
    behandle(req, res);
  };
  const std::string alles = ".*";
  server->Get(alles, handler);
  server->Post(alles, handler);
  server->Put(alles, handler);
  server->Patch(alles, handler);
  server->Delete(alles, handler);
  server->Options(alles, handler);
  server_ = std::move(server);

  if (k_.port == 0) {
    port_ = server_->bind_to_any_port("127.0.0.1");
  } else if (server_->bind_to_port("127.0.0.1", k_.port)) {
    port_ = k_.port;
  }
  if (port_ <= 0) throw std::runtime_error("Port " + std::to_string(k_.port) + " auf 127.0.0.1 ist nicht frei");
  server_thread_ = std::thread([this] { server_->listen_after_bind(); });
  const auto frist = std::chrono::steady_clock::now() + START_FRIST;
  while (!server_->is_running() && std::chrono::steady_clock::now() < frist) std::this_thread::sleep_for(1ms);
  if (!server_->is_running()) {
    beenden();
    throw std::runtime_error("Server startet nicht");
  }
  if (k_.eigener_takt) takt_thread_ = std::thread([this] { takt(); });
}

DemoDienst::~DemoDienst() { beenden(); }

void DemoDienst::beenden() {
  {
    std::lock_guard<std::mutex> sperre(mutex_);
    stopp_ = true;
  }
  gestoppt_.notify_all();
  if (takt_thread_.joinable()) takt_thread_.join();
  if (server_thread_.joinable()) {
    // stop() only takes effect once the accept loop runs.
    const auto frist = std::chrono::steady_clock::now() + START_FRIST;
    while (!server_->is_running() && std::chrono::steady_clock::now() < frist) std::this_thread::sleep_for(1ms);
    server_->stop();
    server_thread_.join();
  }
}

std::string DemoDienst::api_url() const { return "https://127.0.0.1:" + std::to_string(port_) + API_PFAD; }
std::string DemoDienst::basis_url() const { return "https://127.0.0.1:" + std::to_string(port_) + BASIS_PFAD; }

void DemoDienst::takt() {
  auto letzter = std::chrono::steady_clock::now();
  std::unique_lock<std::mutex> sperre(mutex_);
  while (!gestoppt_.wait_for(sperre, TAKT, [this] { return stopp_; })) {
    sperre.unlock();
    const auto verstrichen =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - letzter);
    // Only whole milliseconds move on, so none are lost to rounding.
    letzter += verstrichen;
    schwarm_->vorruecken(verstrichen);
    sperre.lock();
  }
}

void DemoDienst::warte(std::chrono::milliseconds dauer, int socket) const {
  const auto ende = std::chrono::steady_clock::now() + dauer;
  std::unique_lock<std::mutex> sperre(mutex_);
  while (!stopp_) {
    const auto jetzt = std::chrono::steady_clock::now();
    if (jetzt >= ende || (socket >= 0 && gegenseite_weg(socket))) return;
    gestoppt_.wait_for(sperre, std::min<std::chrono::steady_clock::duration>(ende - jetzt, PRUEF_INTERVALL));
  }
}

void DemoDienst::behandle(const httplib::Request& req, httplib::Response& res) {
  const int socket = req.ssl != nullptr ? SSL_get_fd(req.ssl) : -1;
  if (k_.langsam > 0ms) warte(k_.langsam, socket);

  if (k_.abbruch.count(req.path) != 0 && socket >= 0) {
    verbindung_zuruecksetzen(socket);
    return;
  }

  Antwort antwort;
  if (const auto status = k_.status.find(req.path); status != k_.status.end()) {
    antwort = Antwort::fehler(status->second, "Störung " + std::to_string(status->second));
  } else {
    antwort = beantworten(req);
  }
  if (k_.kaputtes_utf8.count(req.path) != 0 && antwort.typ == JSON_TYP) antwort.body = utf8_brechen(antwort.body);
  if (k_.stockt.count(req.path) != 0) {
    stocken(req, res, std::move(antwort));
    return;
  }

  res.status = antwort.status;
  if (antwort.bytes && !antwort.bytes->empty()) {
    auto bytes = antwort.bytes;
    res.set_content_provider(bytes->size(), antwort.typ,
                             [bytes](std::size_t offset, std::size_t laenge, httplib::DataSink& sink) {
                               return sink.write(bytes->data() + offset, std::min(laenge, bytes->size() - offset));
                             });
  } else {
    res.set_content(antwort.bytes ? std::string() : antwort.body, antwort.typ);
  }
}

void DemoDienst::stocken(const httplib::Request& req, httplib::Response& res, Antwort antwort) {
  const auto voll = antwort.bytes ? antwort.bytes : std::make_shared<const std::string>(std::move(antwort.body));
  const std::size_t haelfte = voll->size() / 2;
  const int socket = req.ssl != nullptr ? SSL_get_fd(req.ssl) : -1;
  res.status = antwort.status;
  // The head announces the whole body (at least one byte), so the client waits for the rest.
  res.set_content_provider(std::max<std::size_t>(voll->size(), 1), antwort.typ,
                           [this, voll, haelfte, socket](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             if (offset < haelfte) return sink.write(voll->data() + offset, haelfte - offset);
                             warte(k_.stock_dauer, socket);
                             // False makes httplib drop the connection short of the announced length.
                             return false;
                           });
}

bool DemoDienst::token_passt(const httplib::Request& req) const {
  // httplib looks header names up without regard to case.
  if (!req.has_header("X-Token")) return false;
  const std::string gesendet = req.get_header_value("X-Token");
  return gesendet.size() == token_.size() && CRYPTO_memcmp(gesendet.data(), token_.data(), token_.size()) == 0;
}

DemoDienst::Antwort DemoDienst::beantworten(const httplib::Request& req) {
  const std::string api_pfad = API_PFAD;
  if (req.path == api_pfad || beginnt_mit(req.path, api_pfad + "/")) {
    if (!token_passt(req)) return Antwort::fehler(401, "Token fehlt oder falsch");
    return api(req, req.path.substr(api_pfad.size()));
  }
  const bool lesen = req.method == "GET" || req.method == "HEAD";
  const std::string basis = BASIS_PFAD;
  if (lesen && (req.path == basis + "/TandrelClient" || req.path == basis + "/TandrelClient.exe")) {
    return {200, {}, "application/octet-stream", exe_};
  }
  return Antwort::fehler(404, "unbekannt");
}

DemoDienst::Antwort DemoDienst::api(const httplib::Request& req, const std::string& pfad) {
  if (req.method == "GET" || req.method == "HEAD") {
    if (gross_) {
      if (auto text = gross_->antwort(pfad)) return {200, std::move(*text), JSON_TYP, nullptr};
    }
    if (pfad == "/status") return Antwort::json(200, schwarm_->status_dokument());
    if (pfad == "/autobahn") return Antwort::json(200, schwarm_->autobahn_dokument());
    if (pfad == "/belegschaft") return {200, schwarm_->belegschaft_text(), JSON_TYP, nullptr};
    if (pfad == "/keys") return Antwort::json(200, schluessel_.keys_dokument());
    if (pfad == "/update_meta") {
      return Antwort::json(200, Json{{"version", k_.neue_version ? VERSION + 1 : VERSION}, {"sha256", exe_sha256_}});
    }
    return Antwort::fehler(404, "unbekannt");
  }
  if (req.method != "POST" || (pfad != "/auftrag" && pfad != "/chat" && pfad != "/key")) {
    return Antwort::fehler(404, "unbekannt");
  }

  const auto koerper = json_lesen(req.body);
  if (!koerper || !koerper->is_object()) return Antwort::fehler(400, "Inhalt ist kein JSON-Objekt");

  if (pfad == "/auftrag") {
    const std::string text = text_member(*koerper, "text");
    if (text.empty()) return Antwort::fehler(400, "text fehlt");
    return Antwort::json(200, Json{{"position", schwarm_->auftrag_einreihen(text)}});
  }
  if (pfad == "/chat") {
    const std::string text = text_member(*koerper, "text");
    if (text.empty()) return Antwort::fehler(400, "text fehlt");
    const ChatAntwort chat = schwarm_->chat(text);
    std::chrono::milliseconds bedenkzeit;
    {
      std::lock_guard<std::mutex> sperre(zufall_mutex_);
      bedenkzeit = std::chrono::milliseconds(std::uniform_int_distribution<std::int64_t>(
          k_.chat_min.count(), std::max(k_.chat_min.count(), k_.chat_max.count()))(zufall_));
    }
    warte(bedenkzeit, req.ssl != nullptr ? SSL_get_fd(req.ssl) : -1);
    return Antwort::json(200, Json{{"antwort", chat.antwort}, {"model", chat.model}, {"provider", chat.provider}});
  }

  // The key is neither logged nor echoed; only the provider's name goes into the live log.
  const std::string provider = text_member(*koerper, "provider");
  const Json* key = feld(*koerper, "key");
  switch (schluessel_.setzen(provider, key && key->is_string() ? key->get<std::string>() : std::string())) {
    case Schluesselbund::Ergebnis::unbekannter_provider:
      return Antwort::fehler(400, "unbekannter Provider");
    case Schluesselbund::Ergebnis::leerer_key:
      return Antwort::fehler(400, "key fehlt");
    case Schluesselbund::Ergebnis::gespeichert:
      break;
  }
  schwarm_->melden("Schlüssel für " + provider + " hinterlegt");
  return Antwort::json(200, schluessel_.aktiv_dokument());
}

}  // namespace tandrel::demo
