#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tandrel::test {

// Bytes written to the connection exactly as given, in place of an answer that
// httplib builds, for faults httplib cannot produce: a Content-Length that lies or
// overflows, a body cut off by the connection's end, a trickle of single bytes.
struct RohAntwort {
  // Written in order, with takt between two parts; the first goes out at once.
  std::vector<std::string> teile;
  std::chrono::milliseconds takt{0};
  // How the connection ends after the last part (or once the client has hung up):
  // sauber sends the TLS close_notify before the TCP close; tcp_ohne_tls_abschluss
  // closes the TCP connection (FIN) without it, which libcurl 7.88 on OpenSSL 3
  // reports as CURLE_OK at the end of a body without length, as if it were
  // complete. Over plain HTTP both simply close.
  // zuruecksetzen drops the connection with a TCP reset, over TLS too.
  enum class Ende { sauber, tcp_ohne_tls_abschluss, zuruecksetzen };
  Ende ende = Ende::sauber;
};

// One scripted answer. Without any fault flag the server answers status, headers and
// body at once (after the optional delay). What libcurl 7.88 reports for each fault is
// noted beside it.
struct Antwort {
  int status = 200;
  std::string body{};
  // Sent as given, in order; several entries with one name give several header lines.
  // A "Content-Type" entry (any case) sets the type of the body (default "text/plain").
  std::vector<std::pair<std::string, std::string>> headers{};
  // Waited before answering. The wait ends early when the server is being destroyed
  // or the client has hung up. A client timeout shorter than the delay gives
  // CURLE_OPERATION_TIMEDOUT (28).
  std::chrono::milliseconds verzoegerung{0};
  // When non-empty: after the delay, the answer is held until oeffne(schranke) has
  // been called (or the server is being destroyed, or the client has hung up), so a
  // test decides the order in which answers arrive instead of timing them.
  std::string schranke{};
  // Sends the status line, the headers (Content-Length announces the whole body, at
  // least 1 byte) and the first half of the body (rounded down), then keeps the
  // connection open without sending more until the server is destroyed, the client
  // hangs up or stock_dauer has passed; then the connection is closed without the
  // rest. A client with CURLOPT_LOW_SPEED_LIMIT/TIME gets CURLE_OPERATION_TIMEDOUT
  // (28); one that waits sees the close as CURLE_PARTIAL_FILE (18), over TLS too.
  bool stockt = false;
  std::chrono::milliseconds stock_dauer{30000};
  // Drops the connection with a TCP reset once the request has been read (after the
  // delay, if any), without any byte of an answer: CURLE_RECV_ERROR (56), "Connection
  // reset by peer", over TLS and plain HTTP alike.
  bool reset = false;
  // When non-empty: a redirect to this Location, with status 302 unless status was
  // changed from 200 (for example to 301, 303, 307 or 308).
  std::string weiterleitung{};
  // When set, replaces everything above except the delay (see RohAntwort).
  std::optional<RohAntwort> roh{};
};

// One request as the server received it.
struct Anfrage {
  std::string methode;
  // Path without the query, percent-decoded as the server routes it.
  std::string pfad;
  // The request target exactly as sent, including the query.
  std::string ziel;
  std::string body;
  // Header names lower-cased; values as sent.
  std::multimap<std::string, std::string> headers;
  // When the request had been read completely (before any scripted delay).
  std::chrono::steady_clock::time_point
      zeitpunkt;  // The client's port of the connection it came over: requests with the same
  // one shared a connection (a client's ports differ while its connections live).
  int fern_port = 0;
};

enum class Protokoll { https, http };

// The certificate an HTTPS server presents (see test_ca.hpp): the valid one, or
// one for a fault: expired, for another name, or signed by an unrelated CA.
enum class ServerZertifikat { gueltig, abgelaufen, falscher_name, fremde_ca };

// An HTTP(S) server on a loopback address and an ephemeral port, serving scripted
// answers from a thread pool in the background. Routes match method and exact path
// (without query); HEAD falls back to the GET script; anything unscripted gets 404.
// A request without Content-Length and without chunked encoding has no body, whatever
// its method. With Protokoll::https it presents test_zertifikate().server_cert_pem.
//
// Construction returns once the server accepts connections; destruction wakes every
// delayed or stalled answer and returns within about a second (an idle keep-alive
// connection of a client that is still alive can hold it up to one second, so
// destroy clients first where that matters).
//
// With Protokoll::https a client trusting only test_zertifikate().fremd_ca_pem, or
// connecting by a name the certificate lacks (a server bound to 127.0.0.2, reached
// through basis_url_ip()), fails with CURLE_PEER_FAILED_VERIFICATION (60).
class TestServer {
 public:
  // bind_host must be a numeric IPv4 loopback address such as "127.0.0.1" or
  // "127.0.0.2" (std::invalid_argument otherwise). Throws std::runtime_error when the
  // server cannot start.
  // port 0 takes an ephemeral port; another binds exactly that one (with
  // SO_REUSEADDR), for a server that takes the place of an earlier one.
  explicit TestServer(std::string bind_host = "127.0.0.1", Protokoll protokoll = Protokoll::https,
                      ServerZertifikat zertifikat = ServerZertifikat::gueltig, int port = 0);
  ~TestServer();

  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;
  TestServer(TestServer&&) = delete;
  TestServer& operator=(TestServer&&) = delete;

  // Scripts one answer for every request to methode (any case) and pfad; replaces
  // any earlier script of that route.
  void setze(const std::string& methode, const std::string& pfad, Antwort antwort);
  // Status 200 with the body and "Content-Type: application/json".
  void setze_json(const std::string& methode, const std::string& pfad, std::string body);
  // Answers the entries in order, then repeats the last one. Throws
  // std::invalid_argument when folge is empty.
  void setze_folge(const std::string& methode, const std::string& pfad, std::vector<Antwort> folge);

  // Copy of all requests received so far (also unscripted ones), oldest first.
  // A request is recorded once its answer has been chosen: after seeing it, a test
  // knows that the route's next request gets the next answer of a sequence.
  std::vector<Anfrage> anfragen() const;
  // Forgets the recorded requests; scripts stay.
  void leeren();
  // Waits until at least n requests are recorded; false when max passed first.
  bool warte_auf_anfragen(std::size_t n, std::chrono::milliseconds max) const;
  // Releases every answer held at the named gate, now and later.
  void oeffne(const std::string& schranke);

  int port() const { return port_; }
  // "https://localhost:PORT" (or "http://..."): reaches the server only when it is
  // bound to 127.0.0.1.
  std::string basis_url() const;
  // Same with the bound address, for example "https://127.0.0.2:PORT".
  std::string basis_url_ip() const;

 private:
  struct Route {
    std::vector<Antwort> folge;
    std::size_t naechste = 0;
  };

  void behandle(const httplib::Request& req, httplib::Response& res);
  bool finde_antwort(const std::string& methode, const std::string& pfad, Antwort& antwort);
  void protokolliere(const httplib::Request& req);
  // Waits up to dauer; returns early (true) when the server stops or the peer behind
  // socket (if >= 0) has hung up.
  bool warte_unterbrechbar(std::chrono::milliseconds dauer, int socket) const;
  // Waits until the gate is open, the server stops or the peer has hung up.
  void warte_auf_schranke(const std::string& schranke, int socket) const;
  void schreibe_roh(const httplib::Request& req, int socket, const RohAntwort& roh) const;
  void halte_an();

  Protokoll protokoll_;
  std::string bind_host_;
  int port_ = -1;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  std::atomic<bool> listen_beendet_{false};

  mutable std::mutex mutex_;
  // Signals a newly recorded request.
  mutable std::condition_variable neue_anfrage_;
  // Signals stopp_; delayed and stalled answers wait on it.
  mutable std::condition_variable gestoppt_;
  bool stopp_ = false;
  std::map<std::pair<std::string, std::string>, Route> routen_;
  std::vector<Anfrage> anfragen_;
  std::set<std::string> offene_schranken_;
};

// The same server speaking plain HTTP, for redirects from HTTPS to HTTP and for
// showing that the client refuses or handles unencrypted endpoints.
class TestServerHttp : public TestServer {
 public:
  explicit TestServerHttp(std::string bind_host = "127.0.0.1") : TestServer(std::move(bind_host), Protokoll::http) {}
};

}  // namespace tandrel::test
