#include "service/uebertragung.hpp"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cctype>
#include <mutex>
#include <string_view>

namespace tandrel {
namespace {

using Uhr = std::chrono::steady_clock;
constexpr int MAX_WEITERLEITUNGEN = 5;

struct Empfang {
  CURL* h = nullptr;
  std::size_t max_bytes = 0;
  std::string body;
  long status = 0;
  bool status_gesehen = false;
  bool nicht_2xx = false;
  bool zu_gross = false;
};

// The body of an answer outside 200..299 is never read: the first chunk ends
// the transfer. The size cap holds even when the server lies about its length.
std::size_t schreiben(char* daten, std::size_t groesse, std::size_t anzahl, void* nutzer) {
  auto* e = static_cast<Empfang*>(nutzer);
  std::size_t laenge = groesse * anzahl;
  if (!e->status_gesehen) {
    e->status_gesehen = true;
    curl_easy_getinfo(e->h, CURLINFO_RESPONSE_CODE, &e->status);
    if (e->status < 200 || e->status > 299) {
      e->nicht_2xx = true;
      return 0;
    }
    curl_off_t angekuendigt = -1;
    curl_easy_getinfo(e->h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &angekuendigt);
    if (angekuendigt > 0 && static_cast<std::size_t>(angekuendigt) > e->max_bytes) {
      e->zu_gross = true;
      return 0;
    }
  }
  if (e->body.size() + laenge > e->max_bytes) {
    e->zu_gross = true;
    return 0;
  }
  e->body.append(daten, laenge);
  return laenge;
}

// Adds the extra root to the roots that OpenSSL already trusts.
CURLcode zusatz_ca(CURL*, void* ssl_ctx, void* nutzer) {
  const auto* pem = static_cast<const std::string*>(nutzer);
  X509_STORE* speicher = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  BIO* bio = BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size()));
  if (!bio) return CURLE_OUT_OF_MEMORY;
  while (X509* zertifikat = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
    X509_STORE_add_cert(speicher, zertifikat);
    X509_free(zertifikat);
  }
  ERR_clear_error();
  BIO_free(bio);
  return CURLE_OK;
}

std::string curl_meldung(CURLcode code, const char* puffer) {
  std::string detail = (puffer && *puffer) ? puffer : curl_easy_strerror(code);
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
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
      return "Verbindung abgebrochen";
    case CURLE_UNSUPPORTED_PROTOCOL:
      return "Protokoll nicht erlaubt";
    case CURLE_URL_MALFORMAT:
      return "ungültige Adresse";
    default:
      return "Netzwerkfehler: " + detail;
  }
}

bool hat_steuerzeichen(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

struct Herkunft {
  std::string schema, host, port;
  bool operator==(const Herkunft&) const = default;
};

std::optional<Herkunft> herkunft(const std::string& url) {
  CURLU* u = curl_url();
  if (!u) return std::nullopt;
  std::optional<Herkunft> h;
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
    char *schema = nullptr, *host = nullptr, *port = nullptr;
    if (curl_url_get(u, CURLUPART_SCHEME, &schema, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK &&
        curl_url_get(u, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
      h = Herkunft{schema, host, port};
      for (char& c : h->schema) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      for (char& c : h->host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    curl_free(schema);
    curl_free(host);
    curl_free(port);
  }
  curl_url_cleanup(u);
  return h;
}

bool gleicher_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

struct Schritt {
  TransferAntwort antwort;
  std::string weiter_zu;  // Location of a redirect answer
};

Schritt ein_schritt(const TransferAuftrag& a, const std::string& url,
                    const std::vector<std::pair<std::string, std::string>>& kopfzeilen,
                    const TransferUmgebung& umgebung) {
  Schritt s;
  if (umgebung.beendet->load()) {
    s.antwort.meldung = "abgebrochen";
    return s;
  }
  CURL* h = curl_easy_init();
  CURLM* m = curl_multi_init();
  curl_slist* liste = nullptr;
  for (const auto& [name, wert] : kopfzeilen) {
    // "Name:" would make curl drop the header; "Name;" sends it with an empty value.
    std::string zeile = wert.empty() ? name + ";" : name + ": " + wert;
    liste = curl_slist_append(liste, zeile.c_str());
  }
  // curl would otherwise hold larger bodies back for a "100 Continue".
  if (a.body) liste = curl_slist_append(liste, "Expect:");

  char puffer[CURL_ERROR_SIZE] = {0};
  Empfang empfang;
  empfang.h = h;
  empfang.max_bytes = a.max_bytes;
  long zeitlimit_ms = static_cast<long>(a.zeitlimit.count());

  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
  curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, zeitlimit_ms);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!umgebung.extra_ca_pem.empty()) {
    curl_easy_setopt(h, CURLOPT_SSL_CTX_FUNCTION, &zusatz_ca);
    curl_easy_setopt(h, CURLOPT_SSL_CTX_DATA, &umgebung.extra_ca_pem);
  }
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, liste);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, puffer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &schreiben);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &empfang);
  if (a.methode == "POST") {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(a.body ? a.body->size() : 0));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, a.body ? a.body->data() : "");
  } else {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  }
  curl_multi_add_handle(m, h);

  // The multi loop wakes at least every 100 ms, so an abort or a stalled
  // answer is noticed promptly whatever the server does.
  auto letzte_bewegung = Uhr::now();
  curl_off_t bewegt = -1;
  bool verbunden = false;
  std::string eigene_meldung;
  for (;;) {
    int laufend = 0;
    if (curl_multi_perform(m, &laufend) != CURLM_OK) {
      eigene_meldung = "Netzwerkfehler";
      break;
    }
    if (laufend == 0) break;
    if (umgebung.beendet->load()) {
      eigene_meldung = "abgebrochen";
      break;
    }
    curl_off_t runter = 0, hoch = 0, tls = 0;
    curl_easy_getinfo(h, CURLINFO_SIZE_DOWNLOAD_T, &runter);
    curl_easy_getinfo(h, CURLINFO_SIZE_UPLOAD_T, &hoch);
    curl_easy_getinfo(h, CURLINFO_APPCONNECT_TIME_T, &tls);
    auto jetzt = Uhr::now();
    if (!verbunden && tls > 0) {
      verbunden = true;
      letzte_bewegung = jetzt;
    }
    if (runter + hoch != bewegt) {
      bewegt = runter + hoch;
      letzte_bewegung = jetzt;
    }
    if (verbunden && jetzt - letzte_bewegung > a.zeitlimit) {
      eigene_meldung = "Zeitüberschreitung: keine Daten seit " + std::to_string(a.zeitlimit.count() / 1000) + " s";
      break;
    }
    curl_multi_poll(m, nullptr, 0, 100, nullptr);
  }

  CURLcode code = CURLE_OK;
  if (eigene_meldung.empty()) {
    int rest = 0;
    while (CURLMsg* nachricht = curl_multi_info_read(m, &rest)) {
      if (nachricht->msg == CURLMSG_DONE) code = nachricht->data.result;
    }
  }
  long status = empfang.status;
  if (!empfang.status_gesehen) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  char* weiter = nullptr;
  curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &weiter);

  if (!eigene_meldung.empty()) {
    s.antwort.meldung = eigene_meldung;
  } else if (empfang.zu_gross) {
    s.antwort.meldung = "Antwort zu groß";
  } else if (empfang.nicht_2xx || (code == CURLE_OK && (status < 200 || status > 299))) {
    s.antwort.art = TransferAntwort::Art::status;
    s.antwort.status = static_cast<int>(status);
    if (weiter && status >= 300 && status < 400) s.weiter_zu = weiter;
  } else if (code != CURLE_OK) {
    s.antwort.meldung = curl_meldung(code, puffer);
  } else {
    s.antwort.art = TransferAntwort::Art::erfolg;
    s.antwort.status = static_cast<int>(status);
    s.antwort.body = std::move(empfang.body);
  }

  curl_multi_remove_handle(m, h);
  curl_easy_cleanup(h);
  curl_multi_cleanup(m);
  curl_slist_free_all(liste);
  return s;
}

}  // namespace

void uebertragung_vorbereiten() {
  static std::once_flag einmal;
  std::call_once(einmal, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

TransferAntwort uebertragen(const TransferAuftrag& a, const TransferUmgebung& umgebung) {
  uebertragung_vorbereiten();
  for (const auto& [name, wert] : a.kopfzeilen) {
    // A line break in a header value would let it smuggle further headers.
    if (hat_steuerzeichen(name) || hat_steuerzeichen(wert)) {
      TransferAntwort fehler;
      fehler.meldung =
          gleicher_name(name, "X-Token") ? "Schlüssel enthält Steuerzeichen" : "Kopfzeile enthält Steuerzeichen";
      return fehler;
    }
  }

  std::string url = a.url;
  auto kopfzeilen = a.kopfzeilen;
  const std::optional<Herkunft> start = herkunft(url);
  for (int sprung = 0;; ++sprung) {
    Schritt s = ein_schritt(a, url, kopfzeilen, umgebung);
    bool folgen = a.methode == "GET" && a.weiterleitungen_folgen && !s.weiter_zu.empty();
    if (!folgen) return s.antwort;
    if (sprung >= MAX_WEITERLEITUNGEN) {
      TransferAntwort fehler;
      fehler.meldung = "zu viele Weiterleitungen";
      return fehler;
    }
    std::optional<Herkunft> ziel = herkunft(s.weiter_zu);
    if (!ziel || ziel->schema != "https") {
      TransferAntwort fehler;
      fehler.meldung = "Weiterleitung ohne HTTPS abgelehnt";
      return fehler;
    }
    // The token belongs to the service's origin only; another host never sees it.
    if (!start || !(*ziel == *start)) {
      std::erase_if(kopfzeilen, [](const auto& k) { return gleicher_name(k.first, "X-Token"); });
    }
    url = s.weiter_zu;
  }
}

}  // namespace tandrel
