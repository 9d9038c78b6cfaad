#include "service/uebertragung.hpp"

#include "files/openssl_api.hpp"
#include "service/curl_api.hpp"
#include "service/pem_zertifikate.hpp"
#include "service/system_wurzeln.hpp"
#include "service/weiterleitung.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <string_view>

namespace tandrel {
namespace {

using Uhr = std::chrono::steady_clock;
constexpr int MAX_WEITERLEITUNGEN = 5;

}  // namespace

// Named, as a kept connection's state outside this file's own namespace holds them.
namespace uebertragung_teile {

struct Empfang {
  std::size_t max_bytes = 0;
  std::string body;
  // The head of the answer being received, as the header callback sees it.
  long status = 0;
  bool kopf_fertig = false;  // the head of the final (non-1xx) answer is complete
  std::optional<std::string> location;
  bool http1 = false;       // HTTP/1.x, where a body may run up to the close
  bool hat_laenge = false;  // Content-Length or chunked: the body's end is known
  // The Content-Length of the head, 0 without one or beyond max_bytes.
  std::size_t angekuendigt = 0;
  curl_off_t kopf_bytes = 0;
  bool zu_gross = false;
  bool close_notify = false;  // the server ended TLS properly after this answer's head
  CURL* handle = nullptr;     // the transfer this answer belongs to
  // The TLS connection this answer's head came over: only its close_notify counts.
  const void* ssl_der_antwort = nullptr;
};

}  // namespace uebertragung_teile

namespace {

using uebertragung_teile::Empfang;

// The OpenSSL connection the transfer is on at the moment; null without one.
const void* aktuelle_tls_verbindung(CURL* h) {
  curl_tlssessioninfo* info = nullptr;
  if (!h || curl().easy_getinfo(h, CURLINFO_TLS_SSL_PTR, &info) != CURLE_OK || !info) return nullptr;
  return info->backend == CURLSSLBACKEND_OPENSSL ? info->internals : nullptr;
}

bool ist_2xx(long status) { return status >= 200 && status <= 299; }

std::string_view kopfwert_ohne_rand(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

bool gleicher_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool enthaelt_ohne_gross(std::string_view text, std::string_view teil) {
  for (std::size_t i = 0; i + teil.size() <= text.size(); ++i) {
    if (gleicher_name(text.substr(i, teil.size()), teil)) return true;
  }
  return false;
}

// "HTTP/1.1 302 Found" and "HTTP/2 302" alike; 0 when there is no number.
long status_aus(std::string_view zeile) {
  std::size_t i = zeile.find(' ');
  if (i == std::string_view::npos || zeile.size() < i + 4) return 0;
  long status = 0;
  for (std::size_t k = i + 1; k < i + 4; ++k) {
    if (!std::isdigit(static_cast<unsigned char>(zeile[k]))) return 0;
    status = status * 10 + (zeile[k] - '0');
  }
  return status;
}

// The digits of a Content-Length as a size, 0 when it is none or exceeds the
// cap: then the body grows as it arrives (and curl refuses what is too large).
std::size_t angekuendigte_laenge(std::string_view wert, std::size_t hoechstens) {
  if (wert.empty()) return 0;
  std::size_t laenge = 0;
  for (char c : wert) {
    if (c < '0' || c > '9') return 0;
    const auto ziffer = static_cast<std::size_t>(c - '0');
    if (laenge > (hoechstens - std::min(hoechstens, ziffer)) / 10) return 0;
    laenge = laenge * 10 + ziffer;
  }
  return laenge;
}

// Notes status and Location of each head. Once the head of a final answer outside
// 200..299 is complete the transfer ends: its body is never read, and a redirect
// needs nothing beyond its Location.
std::size_t kopfzeile(char* daten, std::size_t groesse, std::size_t anzahl, void* nutzer) {
  auto* e = static_cast<Empfang*>(nutzer);
  std::size_t laenge = groesse * anzahl;
  e->kopf_bytes += static_cast<curl_off_t>(laenge);
  std::string_view zeile(daten, laenge);
  if (zeile.starts_with("HTTP/")) {
    // A new head begins, after an interim 1xx answer for instance.
    e->status = status_aus(zeile);
    e->http1 = zeile.starts_with("HTTP/1.");
    e->location.reset();
    e->hat_laenge = false;
    e->angekuendigt = 0;
    e->kopf_fertig = false;
    // A close_notify seen before this head (on a kept connection, or on one that
    // curl dropped and replaced) says nothing about this answer's body.
    e->close_notify = false;
    e->ssl_der_antwort = aktuelle_tls_verbindung(e->handle);
  } else if (kopfwert_ohne_rand(zeile).empty()) {
    if (e->status >= 200) {
      e->kopf_fertig = true;
      if (!ist_2xx(e->status)) return 0;
    }
  } else if (std::size_t doppelpunkt = zeile.find(':'); doppelpunkt == std::string_view::npos) {
    // not a header line
  } else if (gleicher_name(zeile.substr(0, doppelpunkt), "Content-Length")) {
    e->hat_laenge = true;
    e->angekuendigt = angekuendigte_laenge(kopfwert_ohne_rand(zeile.substr(doppelpunkt + 1)), e->max_bytes);
  } else if ((gleicher_name(zeile.substr(0, doppelpunkt), "Transfer-Encoding") &&
              enthaelt_ohne_gross(zeile.substr(doppelpunkt + 1), "chunked"))) {
    e->hat_laenge = true;
  } else if (gleicher_name(zeile.substr(0, doppelpunkt), "Location") && !e->location) {
    // Kept raw: a blank or control byte inside it makes the redirect invalid.
    e->location = std::string(kopfwert_ohne_rand(zeile.substr(doppelpunkt + 1)));
  }
  return laenge;
}

// Only the body of a 2xx answer arrives here; the cap holds whatever the server
// announced.
std::size_t schreiben(char* daten, std::size_t groesse, std::size_t anzahl, void* nutzer) {
  auto* e = static_cast<Empfang*>(nutzer);
  std::size_t laenge = groesse * anzahl;
  if (!e->kopf_fertig || !ist_2xx(e->status)) return 0;
  if (e->body.size() + laenge > e->max_bytes) {
    e->zu_gross = true;
    return 0;
  }
  // The announced size at once: a body of megabytes is neither copied as the
  // string grows nor left holding up to twice its size.
  if (e->body.empty() && e->angekuendigt > laenge) e->body.reserve(e->angekuendigt);
  e->body.append(daten, laenge);
  return laenge;
}

}  // namespace

namespace uebertragung_teile {

struct TlsDaten {
  const std::string* extra_ca_pem;
  Empfang* empfang;
};

}  // namespace uebertragung_teile

namespace {

using uebertragung_teile::TlsDaten;

// Every connection of a kept set points at the same Empfang, which each of its
// transfers starts afresh; curl may close another connection of the set (and
// read its close_notify) during a transfer, so the alert counts only when it
// comes over the connection that carries the answer.
void tls_nachricht(int geschrieben, int, int art, const void* daten, std::size_t laenge, SSL* ssl, void* nutzer) {
  const auto* bytes = static_cast<const unsigned char*>(daten);
  if (!geschrieben && art == SSL3_RT_ALERT && laenge >= 2 && bytes[1] == SSL_AD_CLOSE_NOTIFY) {
    auto* e = static_cast<Empfang*>(nutzer);
    if (ssl && ssl == e->ssl_der_antwort) e->close_notify = true;
  }
}

// The trusted roots: the system's (system_wurzeln.hpp) plus the extra root,
// if any. OpenSSL 3 needs some 20 ms of CPU to read the system's bundle, which libcurl
// would do for every connection; so each thread reads each set once and its
// connections' TLS contexts share it. Per thread, because OpenSSL fills caches
// inside the certificates of a store while it verifies against them, which
// connections on other threads would race with. The flags are those libcurl sets
// on the roots it reads. Null when no store can be made.
struct WurzelSpeicher {
  std::map<std::string, X509_STORE*> je_extra_ca;
  // A context still using a store holds a reference of its own.
  ~WurzelSpeicher() {
    for (auto& [pem, wurzeln] : je_extra_ca) openssl().store_free(wurzeln);
  }
};

X509_STORE* vertraute_wurzeln(const std::string& extra_ca_pem) {
  thread_local WurzelSpeicher speicher;
  auto it = speicher.je_extra_ca.find(extra_ca_pem);
  if (it != speicher.je_extra_ca.end()) return it->second;
  const OpensslApi& o = openssl();
  X509_STORE* wurzeln = o.store_new();
  if (!wurzeln) return nullptr;
  system_wurzeln_laden(wurzeln);
  o.store_set_flags(wurzeln, X509_V_FLAG_TRUSTED_FIRST | X509_V_FLAG_PARTIAL_CHAIN);
  pem_zertifikate_lesen(extra_ca_pem, [&o, wurzeln](X509* zertifikat) { o.store_add_cert(wurzeln, zertifikat); });
  o.err_clear_error();
  speicher.je_extra_ca.emplace(extra_ca_pem, wurzeln);
  return wurzeln;
}

// libcurl 7.88 takes a TLS connection that ends without close_notify as a clean
// end, though for a body without length the close_notify is the only proof that
// nothing was cut off; so its arrival is watched here. curl makes a fresh
// SSL_CTX for every connection, so the watch belongs to this transfer alone,
// or, on a kept connection, to the Empfang its owner starts afresh for each.
// Also gives the context its thread's trusted roots; curl itself reads none.
CURLcode tls_einrichten(CURL*, void* ssl_ctx, void* nutzer) {
  auto* ctx = static_cast<SSL_CTX*>(ssl_ctx);
  const auto* tls = static_cast<const TlsDaten*>(nutzer);
  const OpensslApi& o = openssl();
  o.ctx_set_msg_callback(ctx, &tls_nachricht);
  // What SSL_CTX_set_msg_callback_arg stands for.
  o.ctx_ctrl(ctx, SSL_CTRL_SET_MSG_CALLBACK_ARG, 0, tls->empfang);
  X509_STORE* wurzeln = vertraute_wurzeln(*tls->extra_ca_pem);
  if (!wurzeln) return CURLE_OUT_OF_MEMORY;
  o.ctx_set1_cert_store(ctx, wurzeln);
  return CURLE_OK;
}

// kopf_fertig: the head of a 2xx answer had arrived, so a break now cuts its body.
std::string curl_meldung(CURLcode code, const char* puffer, bool kopf_fertig) {
  std::string detail = (puffer && *puffer) ? puffer : curl().easy_strerror(code);
  switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Host nicht gefunden";
    case CURLE_COULDNT_CONNECT:
      return "keine Verbindung zum Dienst";
    case CURLE_OPERATION_TIMEDOUT:
      return "Zeitüberschreitung beim Verbinden";
    case CURLE_PEER_FAILED_VERIFICATION:
      if (detail.find("subject name") != std::string::npos || detail.find("host name") != std::string::npos) {
        return "Zertifikat passt nicht zum Host";
      }
      return "Zertifikat nicht vertrauenswürdig";
    case CURLE_SSL_CONNECT_ERROR:
      return "TLS-Verbindung fehlgeschlagen";
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    // An HTTP/2 stream that the server resets or leaves unfinished is the same
    // cut as a closed HTTP/1 connection.
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
      return kopf_fertig ? "Antwort unvollständig" : "Verbindung abgebrochen";
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
      return "Verbindung abgebrochen";
    case CURLE_FILESIZE_EXCEEDED:
      return "Antwort zu groß";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "Protokoll nicht erlaubt";
    case CURLE_URL_MALFORMAT:
      return "ungültige Adresse";
    default:
      return "Netzwerkfehler: " + detail;
  }
}

struct Schritt {
  TransferAntwort antwort;
  std::optional<std::string> weiter_zu;  // Location of a redirect answer, as sent
};

CurlListe kopfliste_bauen(const TransferAuftrag& a, const std::vector<std::pair<std::string, std::string>>& kopfzeilen);

}  // namespace

namespace uebertragung_teile {

// What curl's options and callbacks point at during a step: it is made
// before the handles and outlives them (and their connections), and it never moves.
struct Schrittdaten {
  explicit Schrittdaten(const std::string& extra_ca_pem) : tls_daten{&extra_ca_pem, &empfang} {}
  Schrittdaten(const Schrittdaten&) = delete;
  Schrittdaten& operator=(const Schrittdaten&) = delete;

  // Nothing of an earlier step on the same handle is left.
  // vorrat: memory for the body, its content dropped.
  void beginnen(const TransferAuftrag& a, CURL* h, const std::vector<std::pair<std::string, std::string>>& kopfzeilen,
                std::string vorrat) {
    empfang = Empfang{};
    empfang.body = std::move(vorrat);
    empfang.body.clear();
    empfang.max_bytes = a.max_bytes;
    empfang.handle = h;
    puffer[0] = '\0';
    kopfliste = kopfliste_bauen(a, kopfzeilen);
  }

  char puffer[CURL_ERROR_SIZE] = {0};
  Empfang empfang;
  TlsDaten tls_daten;
  CurlListe kopfliste;
};

}  // namespace uebertragung_teile

namespace {

using uebertragung_teile::Schrittdaten;

CurlListe kopfliste_bauen(const TransferAuftrag& a,
                          const std::vector<std::pair<std::string, std::string>>& kopfzeilen) {
  curl_slist* liste = nullptr;
  for (const auto& [name, wert] : kopfzeilen) {
    // "Name:" would make curl drop the header; "Name;" sends it with an empty value.
    std::string zeile = wert.empty() ? name + ";" : name + ": " + wert;
    liste = curl().slist_append(liste, zeile.c_str());
  }
  // curl would otherwise hold larger bodies back for a "100 Continue".
  if (a.body) liste = curl().slist_append(liste, "Expect:");
  return CurlListe(liste);
}

// behalten: the connection may serve the handle's next transfers.
void optionen_setzen(CURL* h, const TransferAuftrag& a, const std::string& url, Schrittdaten& d, bool behalten) {
  long zeitlimit_ms = static_cast<long>(a.zeitlimit.count());
  curl().easy_setopt(h, CURLOPT_URL, url.c_str());
  curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl().easy_setopt(h, CURLOPT_FORBID_REUSE, behalten ? 0L : 1L);
  curl().easy_setopt(h, CURLOPT_FRESH_CONNECT, behalten ? 0L : 1L);
  curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, zeitlimit_ms);
  curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  // The roots come from tls_einrichten, read once per thread instead of for every connection.
  curl().easy_setopt(h, CURLOPT_CAINFO, nullptr);
  curl().easy_setopt(h, CURLOPT_CAPATH, nullptr);
  curl().easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &tls_einrichten);
  curl().easy_setopt(h, CURLOPT_SSL_CTX_DATA, &d.tls_daten);
  // Also refuses a Content-Length beyond what curl can count (2^63 and more),
  // which curl would otherwise ignore and read the body up to the close.
  curl().easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(a.max_bytes));
  curl().easy_setopt(h, CURLOPT_HTTPHEADER, d.kopfliste.get());
  curl().easy_setopt(h, CURLOPT_ERRORBUFFER, d.puffer);
  curl().easy_setopt(h, CURLOPT_HEADERFUNCTION, &kopfzeile);
  curl().easy_setopt(h, CURLOPT_HEADERDATA, &d.empfang);
  curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, &schreiben);
  curl().easy_setopt(h, CURLOPT_WRITEDATA, &d.empfang);
  if (a.methode == "POST") {
    curl().easy_setopt(h, CURLOPT_POST, 1L);
    curl().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(a.body ? a.body->size() : 0));
    curl().easy_setopt(h, CURLOPT_POSTFIELDS, a.body ? a.body->data() : "");
  } else {
    curl().easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
}

// Runs the transfer to its end. The multi loop wakes at least every 100 ms, so
// an abort, a stalled answer, a passed overall bound or a trickle below the
// least rate is noticed promptly whatever the server does. Returns the reason
// this loop stopped the transfer itself, empty when curl finished it.
std::string bewacht_laufen(CURLM* m, CURL* h, const TransferAuftrag& a, const TransferUmgebung& umgebung,
                           const Empfang& empfang, std::optional<Uhr::time_point> frist) {
  auto letzte_bewegung = Uhr::now();
  curl_off_t bewegt = -1;
  bool verbunden = false;
  std::optional<Uhr::time_point> fenster_beginn;  // rate window, from the first byte of the answer
  curl_off_t fenster_bytes = 0;
  for (;;) {
    int laufend = 0;
    if (curl().multi_perform(m, &laufend) != CURLM_OK) return "Netzwerkfehler";
    if (laufend == 0) return {};
    if (umgebung.beendet->load()) return "abgebrochen";
    curl_off_t runter = 0, hoch = 0, tls = 0;
    curl().easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &runter);
    curl().easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &hoch);
    curl().easy_getinfo(h, CURLINFO_APPCONNECT_TIME_T, &tls);
    auto jetzt = Uhr::now();
    if (!verbunden && tls > 0) {
      verbunden = true;
      letzte_bewegung = jetzt;
    } else if (!verbunden) {
      // A kept connection has no handshake of its own: it is ready once the
      // request has gone out over it without curl making a new connection.
      long neue_verbindungen = 0, anfrage_bytes = 0;
      curl().easy_getinfo(h, CURLINFO_NUM_CONNECTS, &neue_verbindungen);
      curl().easy_getinfo(h, CURLINFO_REQUEST_SIZE, &anfrage_bytes);
      if (neue_verbindungen == 0 && anfrage_bytes > 0) {
        verbunden = true;
        letzte_bewegung = jetzt;
      }
    }
    const curl_off_t empfangen = empfang.kopf_bytes + runter;
    if (empfangen + hoch != bewegt) {
      bewegt = empfangen + hoch;
      letzte_bewegung = jetzt;
      if (a.fortschritt && runter > 0) {
        curl_off_t gesamt = -1;
        curl().easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &gesamt);
        a.fortschritt(runter, gesamt);
      }
    }
    if (verbunden && jetzt - letzte_bewegung > a.zeitlimit) {
      return "Zeitüberschreitung: keine Daten seit " + std::to_string(a.zeitlimit.count() / 1000) + " s";
    }
    if (frist && jetzt >= *frist) return "Zeitüberschreitung: Antwort zu langsam";
    if (a.mindestrate > 0 && empfangen > 0) {
      if (!fenster_beginn) {
        fenster_beginn = jetzt;
        fenster_bytes = empfangen;
      } else if (jetzt - *fenster_beginn >= a.raten_fenster) {
        const auto soll = static_cast<curl_off_t>(a.mindestrate) * a.raten_fenster.count() / 1000;
        if (empfangen - fenster_bytes < soll) return "Zeitüberschreitung: Datenrate zu gering";
        fenster_beginn = jetzt;
        fenster_bytes = empfangen;
      }
    }
    curl().multi_poll(m, nullptr, 0, 100, nullptr);
  }
}

// curl's verdict on a transfer it finished itself.
CURLcode curl_ergebnis(CURLM* m) {
  CURLcode code = CURLE_OK;
  int rest = 0;
  while (CURLMsg* nachricht = curl().multi_info_read(m, &rest)) {
    if (nachricht->msg == CURLMSG_DONE) code = nachricht->data.result;
  }
  return code;
}

Schritt auswerten(CURLcode code, Schrittdaten& d) {
  Schritt s;
  Empfang& empfang = d.empfang;
  const long status = empfang.status;
  // curl refuses an oversized Content-Length while it reads the head; an answer
  // outside 200..299 stays a status failure all the same, as its body is not read.
  const bool kopf_ist_status =
      (empfang.kopf_fertig || code == CURLE_FILESIZE_EXCEEDED) && status >= 200 && !ist_2xx(status);

  if (empfang.zu_gross) {
    s.antwort.meldung = "Antwort zu groß";
    s.antwort.zu_gross = true;
  } else if (kopf_ist_status) {
    s.antwort.art = TransferAntwort::Art::status_fehler;
    s.antwort.status = static_cast<int>(status);
    if (status >= 300 && status < 400 && empfang.location && empfang.kopf_fertig) s.weiter_zu = empfang.location;
  } else if (code != CURLE_OK) {
    s.antwort.meldung = curl_meldung(code, d.puffer, empfang.kopf_fertig);
    s.antwort.zu_gross = code == CURLE_FILESIZE_EXCEEDED;
  } else if (!empfang.kopf_fertig) {
    // Cannot happen with HTTP; kept so that no answer without a head counts.
    s.antwort.meldung = "Verbindung abgebrochen";
  } else if (empfang.http1 && !empfang.hat_laenge && status != 204 && !empfang.close_notify) {
    // The body ran up to the connection's end, and nothing shows that this end
    // was the server's own rather than a cut.
    s.antwort.meldung = "Antwort unvollständig";
  } else {
    s.antwort.art = TransferAntwort::Art::erfolg;
    s.antwort.status = static_cast<int>(status);
    s.antwort.body = std::move(empfang.body);
  }
  return s;
}

using Kopfzeilen = std::vector<std::pair<std::string, std::string>>;

Schritt schritt_laufen(CURLM* m, CURL* h, Schrittdaten& daten, bool behalten, const TransferAuftrag& a,
                       const std::string& url, const Kopfzeilen& kopfzeilen, const TransferUmgebung& umgebung,
                       std::optional<Uhr::time_point> frist, std::string vorrat = {}) {
  daten.beginnen(a, h, kopfzeilen, std::move(vorrat));
  optionen_setzen(h, a, url, daten, behalten);
  // Removed again before this returns: a transfer this loop stops leaves the
  // multi handle unfinished, and curl closes its connection then.
  CurlAnmeldung anmeldung(m, h);
  std::string eigene_meldung = bewacht_laufen(m, h, a, umgebung, daten.empfang, frist);
  if (!eigene_meldung.empty()) {
    Schritt s;
    s.antwort.meldung = std::move(eigene_meldung);
    return s;
  }
  return auswerten(curl_ergebnis(m), daten);
}

Schritt frischer_schritt(const TransferAuftrag& a, const std::string& url, const Kopfzeilen& kopfzeilen,
                         const TransferUmgebung& umgebung, std::optional<Uhr::time_point> frist) {
  // Declared in the order curl needs them freed in reverse: the handle leaves
  // the multi handle before either is cleaned up, and the header list and the
  // buffers go last.
  Schrittdaten daten(umgebung.extra_ca_pem);
  CurlMulti m(curl().multi_init());
  CurlEasy h(curl().easy_init());
  return schritt_laufen(m.get(), h.get(), daten, false, a, url, kopfzeilen, umgebung, frist);
}

}  // namespace

// The multi handle holds the kept connection. The Empfang its TLS watch points
// at outlives both handles, since closing a connection still reads its close_notify.
struct EigeneVerbindung::Stand {
  std::mutex sperre;
  // What the kept connection was made for.
  std::string extra_ca_pem;
  std::optional<Herkunft> herkunft;
  std::string vorrat;  // see puffer_zurueckgeben
  uebertragung_teile::Schrittdaten daten{extra_ca_pem};
  CurlMulti m;
  CurlEasy h;

  void schliessen() {
    h.reset();
    m.reset();
    herkunft.reset();
  }
};

EigeneVerbindung::EigeneVerbindung() : stand_(std::make_unique<Stand>()) {}
EigeneVerbindung::~EigeneVerbindung() = default;

void EigeneVerbindung::schliessen() {
  std::lock_guard<std::mutex> sperre(stand_->sperre);
  stand_->schliessen();
  std::string().swap(stand_->vorrat);
}

void EigeneVerbindung::puffer_zurueckgeben(std::string puffer) {
  if (puffer.capacity() > MAX_VORRAT_BYTES) return;
  std::lock_guard<std::mutex> sperre(stand_->sperre);
  stand_->vorrat = std::move(puffer);
}

namespace {

// erster: the first step of a transfer, which may bind the kept connection to
// its origin; a redirect to another origin goes over a fresh one.
Schritt ein_schritt(const TransferAuftrag& a, const std::string& url, const Kopfzeilen& kopfzeilen,
                    const TransferUmgebung& umgebung, std::optional<Uhr::time_point> frist,
                    EigeneVerbindung::Stand* eigen, bool erster) {
  if (umgebung.beendet->load()) {
    Schritt s;
    s.antwort.meldung = "abgebrochen";
    return s;
  }
  // Only a GET: curl sends it again over a fresh connection when a kept one
  // turns out to be closed, which it would not do for a POST.
  const std::optional<Herkunft> ziel = herkunft(url);
  if (!eigen || a.methode != "GET" || !ziel) return frischer_schritt(a, url, kopfzeilen, umgebung, frist);
  const bool passt = eigen->m && eigen->h && eigen->herkunft == ziel && eigen->extra_ca_pem == umgebung.extra_ca_pem;
  if (!passt) {
    if (!erster) return frischer_schritt(a, url, kopfzeilen, umgebung, frist);
    eigen->schliessen();
    eigen->extra_ca_pem = umgebung.extra_ca_pem;
    eigen->m.reset(curl().multi_init());
    eigen->h.reset(curl().easy_init());
    if (!eigen->m || !eigen->h) {
      eigen->schliessen();
      return frischer_schritt(a, url, kopfzeilen, umgebung, frist);
    }
    eigen->herkunft = ziel;
  }
  Schritt s = schritt_laufen(eigen->m.get(), eigen->h.get(), eigen->daten, true, a, url, kopfzeilen, umgebung, frist,
                             std::move(eigen->vorrat));
  eigen->vorrat = std::string();
  // Whatever did not end in a complete answer (a cut, a time-out, a refusal, a
  // status) may have left the connection in any state: the next one is fresh.
  if (s.antwort.art != TransferAntwort::Art::erfolg) eigen->schliessen();
  return s;
}

TransferAntwort fehler(std::string meldung) {
  TransferAntwort a;
  a.meldung = std::move(meldung);
  return a;
}

}  // namespace

TransferAntwort uebertragen(const TransferAuftrag& a, const TransferUmgebung& umgebung, EigeneVerbindung* verbindung) {
  try {
    curl();
  } catch (const std::exception& e) {
    return fehler(e.what());
  }
  for (const auto& [name, wert] : a.kopfzeilen) {
    // A line break in a header value would let it smuggle further headers.
    if (hat_steuerzeichen(name) || hat_steuerzeichen(wert)) {
      return fehler(gleicher_name(name, "X-Token") ? "Schlüssel enthält Steuerzeichen"
                                                   : "Kopfzeile enthält Steuerzeichen");
    }
  }

  EigeneVerbindung::Stand* eigen = verbindung ? verbindung->stand_.get() : nullptr;
  std::unique_lock<std::mutex> sperre;
  if (eigen) sperre = std::unique_lock<std::mutex>(eigen->sperre);

  std::optional<Uhr::time_point> frist;
  if (a.gesamtlimit > std::chrono::milliseconds::zero()) frist = Uhr::now() + a.gesamtlimit;
  std::string url = a.url;
  auto kopfzeilen = a.kopfzeilen;
  const std::optional<Herkunft> start = herkunft(url);
  for (int sprung = 0;; ++sprung) {
    Schritt s = ein_schritt(a, url, kopfzeilen, umgebung, frist, eigen, sprung == 0);
    bool folgen = a.methode == "GET" && a.weiterleitungen_folgen && s.weiter_zu;
    // A member is not moved out by itself: the body of megabytes would be copied.
    if (!folgen) return std::move(s.antwort);
    if (sprung >= MAX_WEITERLEITUNGEN) return fehler("zu viele Weiterleitungen");
    std::string ziel_url = aufloesen(url, *s.weiter_zu);
    if (ziel_url.empty()) return fehler("Weiterleitung mit ungültiger Adresse");
    std::optional<Herkunft> ziel = herkunft(ziel_url);
    if (!ziel || ziel->schema != "https") return fehler("Weiterleitung ohne HTTPS abgelehnt");
    // The token belongs to the service's origin only; another host never sees it.
    if (!start || !(*ziel == *start)) {
      std::erase_if(kopfzeilen, [](const auto& k) { return gleicher_name(k.first, "X-Token"); });
    }
    url = std::move(ziel_url);
  }
}

}  // namespace tandrel
