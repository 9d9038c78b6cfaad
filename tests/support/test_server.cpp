#include "support/test_server.hpp"

#include "support/test_ca.hpp"
#include "verbindung_stoeren.hpp"

// The installed httplib library is built with TLS support, and that switch changes
// the layout of httplib::Request; compiling without it would corrupt memory silently.
#ifndef CPPHTTPLIB_OPENSSL_SUPPORT
#error "test_server.cpp needs -DCPPHTTPLIB_OPENSSL_SUPPORT (pkg-config cpp-httplib)"
#endif
#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// Enough workers that a handful of stalled answers in one test cannot starve the
// requests that follow them.
constexpr std::size_t kArbeiter = 16;

// How often a waiting answer looks whether its client has hung up.
constexpr auto kPruefIntervall = 20ms;

// Upper bound for the server thread to come up or go down.
constexpr auto kStartFrist = 10s;

std::string gross(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

std::string klein(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool ist_loopback_ipv4(const std::string& host) {
  in_addr adresse{};
  if (inet_pton(AF_INET, host.c_str(), &adresse) != 1) return false;
  return (ntohl(adresse.s_addr) >> 24) == 127;
}

// Looks up the inode of the IPv4 TCP socket with the given two ends in the kernel's
// table of this network namespace; 0 when there is none.
unsigned long suche_socket_inode(const std::string& lokal_ip, int lokal_port, const std::string& fern_ip,
                                 int fern_port) {
  in_addr lokal{};
  in_addr fern{};
  if (inet_pton(AF_INET, lokal_ip.c_str(), &lokal) != 1 || inet_pton(AF_INET, fern_ip.c_str(), &fern) != 1) {
    return 0;
  }
  std::ifstream tabelle("/proc/self/net/tcp");
  std::string zeile;
  std::getline(tabelle, zeile);  // column titles
  constexpr int max_zeilen = 1 << 16;
  for (int n = 0; n < max_zeilen && std::getline(tabelle, zeile); ++n) {
    // "sl: LOCAL:PORT REMOTE:PORT st tx:rx tr:when retrnsmt uid timeout inode ..."
    // with addresses printed as the hexadecimal value of the network-order word.
    std::istringstream felder(zeile);
    std::string nummer, lokal_feld, fern_feld, zustand, warteschlangen, zeitgeber, wiederholungen, uid, timeout;
    unsigned long inode = 0;
    if (!(felder >> nummer >> lokal_feld >> fern_feld >> zustand >> warteschlangen >> zeitgeber >> wiederholungen >>
          uid >> timeout >> inode)) {
      continue;
    }
    const auto passt = [](const std::string& feld, const in_addr& adresse, int port) {
      const auto doppelpunkt = feld.find(':');
      if (doppelpunkt == std::string::npos) return false;
      const auto wort = std::strtoul(feld.substr(0, doppelpunkt).c_str(), nullptr, 16);
      const auto p = std::strtoul(feld.substr(doppelpunkt + 1).c_str(), nullptr, 16);
      return static_cast<std::uint32_t>(wort) == adresse.s_addr && p == static_cast<unsigned long>(port);
    };
    if (passt(lokal_feld, lokal, lokal_port) && passt(fern_feld, fern, fern_port)) {
      return inode;
    }
  }
  return 0;
}

// Finds the descriptor of the connection a plain-HTTP request came in on; httplib
// does not hand it to handlers. The socket's inode comes from the kernel's TCP table,
// and the descriptor is the one whose /proc link names that inode. Only link names
// are read, so descriptors of other threads (the client's, say) are never touched.
// While the handler runs, httplib keeps the socket open, so the match cannot go stale.
int suche_socket(const httplib::Request& req) {
  const unsigned long inode = suche_socket_inode(req.local_addr, req.local_port, req.remote_addr, req.remote_port);
  if (inode == 0) return -1;
  const std::string gesucht = "socket:[" + std::to_string(inode) + "]";

  constexpr int max_eintraege = 1 << 16;
  std::error_code fehler;
  std::filesystem::directory_iterator it("/proc/self/fd", fehler);
  int gesehen = 0;
  for (const std::filesystem::directory_iterator ende; !fehler && it != ende; it.increment(fehler)) {
    if (++gesehen > max_eintraege) break;
    std::error_code lesefehler;
    const auto ziel = std::filesystem::read_symlink(it->path(), lesefehler);
    if (lesefehler || ziel.native() != gesucht) continue;
    const std::string name = it->path().filename().string();
    char* rest = nullptr;
    const long fd = std::strtol(name.c_str(), &rest, 10);
    if (rest != name.c_str() && *rest == '\0') return static_cast<int>(fd);
  }
  return -1;
}

int verbindungs_socket(const httplib::Request& req) {
  if (req.ssl != nullptr) return SSL_get_fd(req.ssl);
  return suche_socket(req);
}

// Writes all of text; false once the connection is gone. The socket is switched to
// blocking first: it is closed right after the raw answer, so httplib never sees
// the change.
bool schreibe_alles(SSL* ssl, int socket, const std::string& text) {
  const int flags = fcntl(socket, F_GETFL);
  if (flags >= 0 && (flags & O_NONBLOCK) != 0) fcntl(socket, F_SETFL, flags & ~O_NONBLOCK);
  std::size_t geschrieben = 0;
  while (geschrieben < text.size()) {
    const std::size_t rest = text.size() - geschrieben;
    if (ssl != nullptr) {
      const int n = SSL_write(ssl, text.data() + geschrieben, static_cast<int>(std::min<std::size_t>(rest, 1 << 20)));
      if (n <= 0) return false;
      geschrieben += static_cast<std::size_t>(n);
    } else {
      const ssize_t n = ::send(socket, text.data() + geschrieben, rest, MSG_NOSIGNAL);
      if (n <= 0) return false;
      geschrieben += static_cast<std::size_t>(n);
    }
  }
  return true;
}

// Headers httplib adds to every request for its handlers; the client never sent them.
bool ist_pseudo_header(const std::string& name) {
  return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

}  // namespace

TestServer::TestServer(std::string bind_host, Protokoll protokoll, ServerZertifikat zertifikat, int port)
    : protokoll_(protokoll), bind_host_(std::move(bind_host)) {
  if (!ist_loopback_ipv4(bind_host_)) {
    throw std::invalid_argument("TestServer: bind host must be an IPv4 loopback address: " + bind_host_);
  }
  if (protokoll_ == Protokoll::https) {
    const TestZertifikate& z = test_zertifikate();
    std::filesystem::path cert = z.server_cert_pem;
    std::filesystem::path key = z.server_key_pem;
    switch (zertifikat) {
      case ServerZertifikat::gueltig:
        break;
      case ServerZertifikat::abgelaufen:
        cert = z.abgelaufen_cert_pem;
        break;
      case ServerZertifikat::falscher_name:
        cert = z.falscher_name_cert_pem;
        break;
      case ServerZertifikat::fremde_ca:
        cert = z.fremd_server_cert_pem;
        key = z.fremd_server_key_pem;
        break;
    }
    server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  if (!server_->is_valid()) {
    throw std::runtime_error("TestServer: httplib rejected the server certificate or key");
  }

  server_->new_task_queue = [] { return new httplib::ThreadPool(kArbeiter); };
  // A worker holding an idle keep-alive connection notices the shutdown only when
  // the keep-alive wait ends, so that wait bounds how long destruction can take.
  server_->set_keep_alive_timeout(1);
  // A client that keeps its connection may send many requests over it; httplib's
  // default of five would close it behind the client's back after the fifth.
  server_->set_keep_alive_max_count(1000);
  // httplib writes headers and body with separate calls; without TCP_NODELAY, Nagle's
  // algorithm and the client's delayed ACK add some 40 ms to every small answer.
  server_->set_tcp_nodelay(true);

  const httplib::Server::Handler handler = [this](const httplib::Request& req, httplib::Response& res) {
    behandle(req, res);
  };
  // httplib 0.11.4 reads the body of a POST, PUT or PATCH without Content-Length and
  // without chunked encoding until the connection closes, which ends in a 400 after
  // its five-second read timeout and never reaches a handler. Such a request has no
  // body in HTTP/1.1, so it is answered here, before httplib tries to read one.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    if (req.has_header("Content-Length") || req.has_header("Transfer-Encoding")) {
      return httplib::Server::HandlerResponse::Unhandled;
    }
    behandle(req, res);
    return httplib::Server::HandlerResponse::Handled;
  });
  const std::string alles = ".*";
  server_->Get(alles, handler);
  server_->Post(alles, handler);
  server_->Put(alles, handler);
  server_->Patch(alles, handler);
  server_->Delete(alles, handler);
  server_->Options(alles, handler);

  // httplib listens with a backlog of 5; a burst of parallel connections beyond that
  // has its SYNs dropped and the clients retry only after a second, which would look
  // like a slow server. Calling listen() again on the bound socket enlarges the queue,
  // so the listening descriptor is noted while httplib sets it up.
  int lausch_socket = -1;
  server_->set_socket_options([&lausch_socket](socket_t sock) {
    httplib::default_socket_options(sock);
    lausch_socket = sock;
  });
  if (port == 0) {
    port_ = server_->bind_to_any_port(bind_host_);
  } else {
    port_ = server_->bind_to_port(bind_host_, port) ? port : -1;
  }
  if (port_ <= 0) {
    throw std::runtime_error("TestServer: cannot bind " + bind_host_ + (port == 0 ? "" : ":" + std::to_string(port)));
  }
  if (lausch_socket >= 0) ::listen(lausch_socket, SOMAXCONN);
  server_->set_socket_options(httplib::default_socket_options);
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    listen_beendet_ = true;
  });

  // stop() only works once the accept loop runs, so a server must never be handed
  // out (or torn down) before that.
  const auto frist = std::chrono::steady_clock::now() + kStartFrist;
  while (!server_->is_running() && !listen_beendet_ && std::chrono::steady_clock::now() < frist) {
    std::this_thread::sleep_for(1ms);
  }
  if (!server_->is_running()) {
    halte_an();
    throw std::runtime_error("TestServer: server on " + bind_host_ + " did not start");
  }
}

TestServer::~TestServer() { halte_an(); }

void TestServer::halte_an() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopp_ = true;
  }
  gestoppt_.notify_all();
  if (!thread_.joinable()) return;
  const auto frist = std::chrono::steady_clock::now() + kStartFrist;
  while (!server_->is_running() && !listen_beendet_ && std::chrono::steady_clock::now() < frist) {
    std::this_thread::sleep_for(1ms);
  }
  // httplib's stop() closes the listening socket; listen_after_bind() then waits for
  // its workers, which the stop flag above has already released from any wait.
  if (server_->is_running()) server_->stop();
  thread_.join();
}

void TestServer::setze(const std::string& methode, const std::string& pfad, Antwort antwort) {
  std::vector<Antwort> folge;
  folge.push_back(std::move(antwort));
  setze_folge(methode, pfad, std::move(folge));
}

void TestServer::setze_json(const std::string& methode, const std::string& pfad, std::string body) {
  Antwort antwort;
  antwort.body = std::move(body);
  antwort.headers.emplace_back("Content-Type", "application/json");
  setze(methode, pfad, std::move(antwort));
}

void TestServer::setze_folge(const std::string& methode, const std::string& pfad, std::vector<Antwort> folge) {
  if (folge.empty()) {
    throw std::invalid_argument("TestServer::setze_folge: empty sequence for " + methode + " " + pfad);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  routen_[{gross(methode), pfad}] = Route{std::move(folge), 0};
}

bool TestServer::finde_antwort(const std::string& methode, const std::string& pfad, Antwort& antwort) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto route = routen_.find({methode, pfad});
  // httplib routes HEAD through the GET handlers; answering it like GET (httplib
  // drops the body) is what a real server does.
  if (route == routen_.end() && methode == "HEAD") route = routen_.find({"GET", pfad});
  if (route == routen_.end()) return false;
  Route& r = route->second;
  antwort = r.folge[std::min(r.naechste, r.folge.size() - 1)];
  if (r.naechste < r.folge.size()) ++r.naechste;
  return true;
}

void TestServer::protokolliere(const httplib::Request& req) {
  Anfrage anfrage;
  anfrage.methode = req.method;
  anfrage.pfad = req.path;
  anfrage.ziel = req.target;
  anfrage.body = req.body;
  for (const auto& [name, wert] : req.headers) {
    if (!ist_pseudo_header(name)) anfrage.headers.emplace(klein(name), wert);
  }
  anfrage.zeitpunkt = std::chrono::steady_clock::now();
  anfrage.fern_port = req.remote_port;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    anfragen_.push_back(std::move(anfrage));
  }
  neue_anfrage_.notify_all();
}

std::vector<Anfrage> TestServer::anfragen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return anfragen_;
}

void TestServer::leeren() {
  std::lock_guard<std::mutex> lock(mutex_);
  anfragen_.clear();
}

bool TestServer::warte_auf_anfragen(std::size_t n, std::chrono::milliseconds max) const {
  std::unique_lock<std::mutex> lock(mutex_);
  return neue_anfrage_.wait_for(lock, max, [&] { return anfragen_.size() >= n; });
}

void TestServer::oeffne(const std::string& schranke) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    offene_schranken_.insert(schranke);
  }
  gestoppt_.notify_all();
}

void TestServer::warte_auf_schranke(const std::string& schranke, int socket) const {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!stopp_ && offene_schranken_.count(schranke) == 0) {
    if (socket >= 0 && gegenseite_weg(socket)) return;
    gestoppt_.wait_for(lock, kPruefIntervall);
  }
}

bool TestServer::warte_unterbrechbar(std::chrono::milliseconds dauer, int socket) const {
  const auto ende = std::chrono::steady_clock::now() + dauer;
  std::unique_lock<std::mutex> lock(mutex_);
  // Bounded by the deadline: every round waits at most kPruefIntervall.
  while (!stopp_) {
    const auto jetzt = std::chrono::steady_clock::now();
    if (jetzt >= ende) return false;
    if (socket >= 0 && gegenseite_weg(socket)) return true;
    gestoppt_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(ende - jetzt, kPruefIntervall));
  }
  return true;
}

void TestServer::behandle(const httplib::Request& req, httplib::Response& res) {
  Antwort antwort;
  const bool gescriptet = finde_antwort(req.method, req.path, antwort);
  protokolliere(req);
  if (!gescriptet) {
    res.status = 404;
    res.set_content("not scripted: " + req.method + " " + req.path, "text/plain");
    return;
  }

  const bool braucht_socket = antwort.reset || antwort.stockt || antwort.roh.has_value() ||
                              antwort.verzoegerung > std::chrono::milliseconds::zero() || !antwort.schranke.empty();
  const int socket = braucht_socket ? verbindungs_socket(req) : -1;

  if (antwort.verzoegerung > std::chrono::milliseconds::zero()) {
    warte_unterbrechbar(antwort.verzoegerung, socket);
  }
  if (!antwort.schranke.empty()) warte_auf_schranke(antwort.schranke, socket);

  if (antwort.reset) {
    if (socket < 0) {
      // httplib turns this into a 500 answer, which makes the broken fixture visible.
      throw std::runtime_error("TestServer: connection socket not found for reset");
    }
    verbindung_zuruecksetzen(socket);
    return;
  }

  if (antwort.roh) {
    if (socket < 0) throw std::runtime_error("TestServer: connection socket not found for a raw answer");
    schreibe_roh(req, socket, *antwort.roh);
    return;
  }

  res.status = antwort.status;
  std::string content_type;
  for (const auto& [name, wert] : antwort.headers) {
    if (klein(name) == "content-type") {
      content_type = wert;
    } else {
      res.set_header(name, wert);
    }
  }
  if (!antwort.weiterleitung.empty()) {
    if (res.status == 200) res.status = 302;
    res.set_header("Location", antwort.weiterleitung);
  }

  if (antwort.stockt) {
    const std::size_t laenge = std::max<std::size_t>(antwort.body.size(), 1);
    std::string teil = antwort.body.substr(0, antwort.body.size() / 2);
    const auto dauer = antwort.stock_dauer;
    res.set_content_provider(
        laenge, content_type.empty() ? "text/plain" : content_type,
        [this, teil = std::move(teil), dauer, socket](std::size_t offset, std::size_t, httplib::DataSink& sink) {
          if (offset < teil.size()) {
            return sink.write(teil.data() + offset, teil.size() - offset);
          }
          warte_unterbrechbar(dauer, socket);
          // Returning false makes httplib drop the connection with the body short
          // of its announced length.
          return false;
        });
    return;
  }

  if (!antwort.body.empty()) {
    res.set_content(antwort.body, content_type.empty() ? "text/plain" : content_type);
  } else if (!content_type.empty()) {
    res.set_header("Content-Type", content_type);
  }
}

void TestServer::schreibe_roh(const httplib::Request& req, int socket, const RohAntwort& roh) const {
  // httplib hands the connection's TLS state over as const; this handler's thread
  // owns the connection until it returns, and nothing of it is used afterwards.
  SSL* ssl = const_cast<SSL*>(req.ssl);
  for (std::size_t i = 0; i < roh.teile.size(); ++i) {
    if (i > 0 && roh.takt > std::chrono::milliseconds::zero() && warte_unterbrechbar(roh.takt, socket)) break;
    if (!schreibe_alles(ssl, socket, roh.teile[i])) break;
  }
  if (roh.ende == RohAntwort::Ende::zuruecksetzen) {
    verbindung_zuruecksetzen(socket);
    return;
  }
  if (ssl != nullptr && roh.ende == RohAntwort::Ende::sauber) SSL_shutdown(ssl);
  schliessen_hinter_httplib(socket);
}

std::string TestServer::basis_url() const {
  return std::string(protokoll_ == Protokoll::https ? "https" : "http") + "://localhost:" + std::to_string(port_);
}

std::string TestServer::basis_url_ip() const {
  return std::string(protokoll_ == Protokoll::https ? "https" : "http") + "://" + bind_host_ + ":" +
         std::to_string(port_);
}

}  // namespace tandrel::test
