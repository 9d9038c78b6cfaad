#pragma once
// The demo service: an HTTPS server on 127.0.0.1 that answers every request of
// the console from the simulated swarm, checks the token on the API paths,
// serves the executable for the self-update, and injects the faults it was
// started with.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gross_dokumente.hpp"
#include "konfiguration.hpp"
#include "schluessel.hpp"
#include "schwarm.hpp"
#include "zertifikate.hpp"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tandrel::demo {

inline constexpr const char* API_PFAD = "/tandrel-api";
inline constexpr const char* BASIS_PFAD = "/tandrel";
// Request bodies are small texts; httplib answers larger ones with 413.
inline constexpr std::size_t MAX_ANFRAGE_BYTES = 1u << 20;

class DemoDienst {
 public:
  // Returns once the server accepts connections. Throws std::runtime_error when
  // the certificates, the executable file or the port cannot be had.
  explicit DemoDienst(Konfiguration konfiguration);
  ~DemoDienst();

  DemoDienst(const DemoDienst&) = delete;
  DemoDienst& operator=(const DemoDienst&) = delete;

  int port() const { return port_; }
  const std::string& token() const { return token_; }
  const ZertifikatsPfade& zertifikate() const { return zertifikate_; }
  std::string api_url() const;    // https://127.0.0.1:PORT/tandrel-api
  std::string basis_url() const;  // https://127.0.0.1:PORT/tandrel
  const std::string& exe_sha256() const { return exe_sha256_; }
  Schwarm& schwarm() { return *schwarm_; }

  // Ends waiting and stalled answers, stops the server and the clock. Safe to call twice.
  void beenden();

 private:
  struct Antwort;

  void behandle(const httplib::Request& req, httplib::Response& res);
  Antwort beantworten(const httplib::Request& req);
  Antwort api(const httplib::Request& req, const std::string& pfad);
  bool token_passt(const httplib::Request& req) const;
  void stocken(const httplib::Request& req, httplib::Response& res, Antwort antwort);
  // Waits up to dauer; returns early when the service stops or the peer behind
  // socket (when not negative) hangs up.
  void warte(std::chrono::milliseconds dauer, int socket) const;
  void takt();

  Konfiguration k_;
  std::string token_;
  ZertifikatsPfade zertifikate_;
  std::shared_ptr<const std::string> exe_;
  std::string exe_sha256_;
  std::unique_ptr<Schwarm> schwarm_;
  std::unique_ptr<GrosseDokumente> gross_;  // only with --gross-dokumente
  Schluesselbund schluessel_;

  std::mutex zufall_mutex_;
  Zufall zufall_;

  mutable std::mutex mutex_;
  mutable std::condition_variable gestoppt_;
  bool stopp_ = false;

  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread server_thread_;
  std::thread takt_thread_;
};

}  // namespace tandrel::demo
