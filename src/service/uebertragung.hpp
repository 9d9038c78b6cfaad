#pragma once
// One HTTPS transfer on libcurl: a fresh connection (or the caller's own kept
// one, see EigeneVerbindung), the certificate checked
// against the system's roots plus an optional extra root, a time-out that
// bounds the connection set-up and every single wait for data, optional bounds
// on the whole exchange and on the least transfer rate, a cap on the answer's
// size, a body accepted only when it is known to be complete, and an abort that
// takes effect within a tenth of a second.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tandrel {

struct TransferAuftrag {
  std::string methode = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<std::pair<std::string, std::string>> kopfzeilen;  // in this order
  std::optional<std::string> body;                              // POST only
  std::chrono::milliseconds zeitlimit{8000};
  // Bounds the whole exchange, redirects included, however steadily the answer
  // trickles in; zero: no bound.
  std::chrono::milliseconds gesamtlimit{0};
  // Once the answer has begun, every raten_fenster must bring at least this many
  // bytes per second on average; zero: no minimum.
  std::size_t mindestrate = 0;
  std::chrono::milliseconds raten_fenster{30000};
  bool weiterleitungen_folgen = true;  // GET only
  std::size_t max_bytes = 32u << 20;
  // Told, on the transferring thread, the bytes of the body received so far and
  // the announced length (-1 when unknown), whenever more have arrived.
  std::function<void(std::int64_t empfangen, std::int64_t gesamt)> fortschritt;
};

struct TransferAntwort {
  enum class Art { erfolg, status_fehler, anderer_fehler };
  Art art = Art::anderer_fehler;
  int status = 0;
  std::string body;
  std::string meldung;
  bool zu_gross = false;  // anderer_fehler: the answer exceeded max_bytes
};

struct TransferUmgebung {
  std::string extra_ca_pem;  // an extra trusted root (PEM text), may be empty
  // Set when the program ends: running transfers stop, new ones fail at once.
  std::shared_ptr<std::atomic<bool>> beendet = std::make_shared<std::atomic<bool>>(false);
};

// A connection of one caller's own, kept open between its transfers, for a
// caller that asks one service the same requests again and again (the poller):
// it saves a TLS handshake and a certificate check for every request. It serves
// only the origin and the extra root of its first transfer; a transfer to
// another origin (a redirect elsewhere) goes over a fresh connection of its
// own, and another extra root or origin, or any transfer that does not end in
// a complete 2xx answer, closes it, so the next one starts afresh. Used by one
// thread at a time (a second one waits).
class EigeneVerbindung {
 public:
  EigeneVerbindung();
  ~EigeneVerbindung();
  EigeneVerbindung(const EigeneVerbindung&) = delete;
  EigeneVerbindung& operator=(const EigeneVerbindung&) = delete;

  // The bytes of an answer its caller is done with: the next answer is received
  // into their memory instead of memory of its own, which for answers of
  // megabytes saves mapping and touching every page anew. The last one is kept,
  // up to MAX_VORRAT_BYTES.
  void puffer_zurueckgeben(std::string puffer);
  static constexpr std::size_t MAX_VORRAT_BYTES = 16u << 20;
  // Closes the kept connection and lets go of the kept memory, for a time in
  // which nothing is to be asked (no key): the next transfer opens a new one.
  void schliessen();

  struct Stand;

 private:
  friend TransferAntwort uebertragen(const TransferAuftrag&, const TransferUmgebung&, EigeneVerbindung*);
  std::unique_ptr<Stand> stand_;
};

// verbindung: the caller's own kept connection, or null for a fresh one that
// is closed at the end.
TransferAntwort uebertragen(const TransferAuftrag& auftrag, const TransferUmgebung& umgebung,
                            EigeneVerbindung* verbindung = nullptr);

}  // namespace tandrel
