#pragma once
// The service exchange: every request of the endpoint table, built with its
// exact headers, body and time-out, and its answer read strictly as UTF-8
// JSON. Safe to use from any thread; it holds no state between requests (a
// caller may keep its own connection, see get_roh).

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_text.hpp"
#include "service/ergebnis.hpp"
#include "service/uebertragung.hpp"

namespace tandrel {

inline constexpr const char* USER_AGENT = "Tandrel-Client";

struct DienstPfad {
  const char* pfad;
  std::chrono::seconds zeitlimit;
};

namespace dienst_pfade {
inline constexpr DienstPfad STATUS{"/status", std::chrono::seconds(8)};
inline constexpr DienstPfad AUTOBAHN{"/autobahn", std::chrono::seconds(8)};
inline constexpr DienstPfad BELEGSCHAFT{"/belegschaft", std::chrono::seconds(8)};
inline constexpr DienstPfad AUFTRAG{"/auftrag", std::chrono::seconds(10)};
inline constexpr DienstPfad CHAT{"/chat", std::chrono::seconds(20)};
inline constexpr DienstPfad KEYS{"/keys", std::chrono::seconds(8)};
inline constexpr DienstPfad KEY{"/key", std::chrono::seconds(10)};
inline constexpr DienstPfad UPDATE_META{"/update_meta", std::chrono::seconds(8)};
inline constexpr std::chrono::seconds DOWNLOAD_ZEITLIMIT{180};
inline constexpr std::chrono::seconds PLUGIN_ZEITLIMIT{15};
}  // namespace dienst_pfade

// JSON answers larger than this are refused; a download may be larger.
inline constexpr std::size_t MAX_JSON_BYTES = 32u << 20;
inline constexpr std::size_t MAX_DOWNLOAD_BYTES = 400u << 20;
// A plug-in's answer is handed to its script on the UI thread, where every value becomes
// a Tcl object; larger answers are refused before they are read whole.
inline constexpr std::size_t PLUGIN_MAX_ANTWORT_BYTES = 8u << 20;
// An extra root certificate file; a whole distribution's bundle stays far below.
inline constexpr std::size_t CA_DATEI_MAX_BYTES = 4u << 20;

// A JSON answer must be complete within this many times its time-out, so that a
// server trickling one byte now and then cannot hold a request for ever.
inline constexpr int JSON_GESAMTLIMIT_FAKTOR = 4;
// The download has no overall bound (a slow line may need hours); instead each
// 30 s must bring 1 KiB/s on average once the answer has begun.
inline constexpr std::size_t DOWNLOAD_MINDESTRATE = 1024;
inline constexpr std::chrono::seconds DOWNLOAD_RATENFENSTER{30};

// The bytes of a JSON answer read as get_json reads them: success with the value,
// or a failure whose message names what is wrong with the JSON.
Ergebnis json_antwort_lesen(std::string_view bytes);

class Dienst {
 public:
  // api and basis: the base addresses; extra_ca_datei: a PEM file of an extra
  // trusted root, read once here, at most CA_DATEI_MAX_BYTES (empty or unreadable:
  // the system's roots only; the program refuses such a file at start).
  Dienst(std::string api, std::string basis, const std::string& extra_ca_datei);

  const std::string& api() const { return api_; }
  const std::string& basis() const { return basis_; }
  // The distributed executable of this platform.
#ifdef _WIN32
  std::string exe_url() const { return basis_ + "/TandrelClient.exe"; }
#else
  std::string exe_url() const { return basis_ + "/TandrelClient"; }
#endif

  // GET API + path with X-Token and User-Agent.
  Ergebnis get_json(const DienstPfad& e, const std::string& token) const;
  // The same request with the same bounds, its answer left unread: success carries
  // the body's bytes, which json_antwort_lesen turns into what get_json returns. For
  // a caller that can tell an unchanged answer by its bytes and skip reading it.
  // verbindung: the caller's own kept connection to this service (see
  // EigeneVerbindung), or null for a fresh one.
  Ergebnis get_roh(const DienstPfad& e, const std::string& token, EigeneVerbindung* verbindung = nullptr) const;
  // POST API + path with Content-Type, X-Token, User-Agent and a JSON body.
  Ergebnis post_json(const DienstPfad& e, const std::string& token, const Json& body) const;
  // GET of the distributed executable: User-Agent only, no token, raw bytes;
  // fortschritt hears of the bytes as they arrive, on the calling thread.
  Ergebnis download(std::function<void(std::int64_t empfangen, std::int64_t gesamt)> fortschritt = {}) const;
  // A plug-in's call: POST when it gives a body, else GET. The body is sent as given
  // (the plug-in context checks and writes it); the answer comes back as its bytes,
  // unread, so that the plug-in context can read it keeping its numbers as written.
  // An answer beyond PLUGIN_MAX_ANTWORT_BYTES is a failure with zu_gross set.
  Ergebnis plugin_fetch(std::string_view endpunkt, const std::string& token,
                        const std::optional<std::string>& body) const;

  // Ends every running transfer and refuses new ones; for the end of the program.
  void beenden() const { umgebung_.beendet->store(true); }

  // Sees every transfer before it is sent; tests check the chosen bounds and
  // may shorten them.
  std::function<void(TransferAuftrag&)> beobachter;

 private:
  Ergebnis senden_json(TransferAuftrag auftrag) const;
  Ergebnis senden_roh(TransferAuftrag auftrag, EigeneVerbindung* verbindung = nullptr) const;
  static TransferAuftrag get_auftrag(const std::string& api, const DienstPfad& e, const std::string& token);

  std::string api_;
  std::string basis_;
  TransferUmgebung umgebung_;
};

}  // namespace tandrel
