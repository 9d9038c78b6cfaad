#include "service/dienst.hpp"

#include "files/datei_zugriff.hpp"
#include "text/pfad.hpp"

namespace tandrel {
namespace {

// Bounded, and never blocking on a FIFO, like every other file the program reads.
std::string ca_pem_lesen(const std::string& pfad) {
  if (pfad.empty()) return {};
  return datei_lesen_begrenzt(pfad_aus_utf8(pfad), CA_DATEI_MAX_BYTES).value_or(std::string());
}

Ergebnis aus_transfer(TransferAntwort antwort) {
  switch (antwort.art) {
    case TransferAntwort::Art::status_fehler:
      return Ergebnis::status_von(antwort.status);
    case TransferAntwort::Art::anderer_fehler: {
      Ergebnis e = Ergebnis::fehler(std::move(antwort.meldung));
      e.zu_gross = antwort.zu_gross;
      return e;
    }
    case TransferAntwort::Art::erfolg:
      break;
  }
  return Ergebnis::roh(std::move(antwort.body));
}

std::string ohne_fuehrende_striche(std::string_view endpunkt) {
  std::size_t i = endpunkt.find_first_not_of('/');
  return i == std::string_view::npos ? std::string() : std::string(endpunkt.substr(i));
}

}  // namespace

Dienst::Dienst(std::string api, std::string basis, const std::string& extra_ca_datei)
    : api_(std::move(api)), basis_(std::move(basis)) {
  umgebung_.extra_ca_pem = ca_pem_lesen(extra_ca_datei);
}

Ergebnis json_antwort_lesen(std::string_view bytes) {
  JsonErgebnis gelesen = json_lesen_mit_meldung(bytes);
  if (!gelesen.wert) return Ergebnis::fehler(gelesen.meldung);
  return Ergebnis::json(std::move(*gelesen.wert));
}

Ergebnis Dienst::senden_roh(TransferAuftrag auftrag, EigeneVerbindung* verbindung) const {
  auftrag.max_bytes = MAX_JSON_BYTES;
  auftrag.gesamtlimit = JSON_GESAMTLIMIT_FAKTOR * auftrag.zeitlimit;
  if (beobachter) beobachter(auftrag);
  return aus_transfer(uebertragen(auftrag, umgebung_, verbindung));
}

Ergebnis Dienst::senden_json(TransferAuftrag auftrag) const {
  Ergebnis roh = senden_roh(std::move(auftrag));
  if (!roh.ok()) return roh;
  return json_antwort_lesen(roh.bytes);
}

TransferAuftrag Dienst::get_auftrag(const std::string& api, const DienstPfad& e, const std::string& token) {
  TransferAuftrag a;
  a.methode = "GET";
  a.url = api + e.pfad;
  a.kopfzeilen = {{"X-Token", token}, {"User-Agent", USER_AGENT}};
  a.zeitlimit = e.zeitlimit;
  return a;
}

Ergebnis Dienst::get_json(const DienstPfad& e, const std::string& token) const {
  return senden_json(get_auftrag(api_, e, token));
}

Ergebnis Dienst::get_roh(const DienstPfad& e, const std::string& token, EigeneVerbindung* verbindung) const {
  return senden_roh(get_auftrag(api_, e, token), verbindung);
}

Ergebnis Dienst::post_json(const DienstPfad& e, const std::string& token, const Json& body) const {
  TransferAuftrag a;
  a.methode = "POST";
  a.url = api_ + e.pfad;
  a.kopfzeilen = {{"Content-Type", "application/json"}, {"X-Token", token}, {"User-Agent", USER_AGENT}};
  a.body = json_schreiben(body);
  a.zeitlimit = e.zeitlimit;
  a.weiterleitungen_folgen = false;
  return senden_json(std::move(a));
}

Ergebnis Dienst::download(std::function<void(std::int64_t, std::int64_t)> fortschritt) const {
  TransferAuftrag a;
  a.fortschritt = std::move(fortschritt);
  a.methode = "GET";
  a.url = exe_url();
  a.kopfzeilen = {{"User-Agent", USER_AGENT}};
  a.zeitlimit = dienst_pfade::DOWNLOAD_ZEITLIMIT;
  a.max_bytes = MAX_DOWNLOAD_BYTES;
  a.mindestrate = DOWNLOAD_MINDESTRATE;
  a.raten_fenster = DOWNLOAD_RATENFENSTER;
  if (beobachter) beobachter(a);
  Ergebnis e = aus_transfer(uebertragen(a, umgebung_));
  // A 204 or an empty 200 says nothing about the file; call it what it is.
  if (e.ok() && e.bytes.empty()) return Ergebnis::fehler("leere Antwort");
  return e;
}

Ergebnis Dienst::plugin_fetch(std::string_view endpunkt, const std::string& token,
                              const std::optional<std::string>& body) const {
  TransferAuftrag a;
  a.methode = body ? "POST" : "GET";
  a.url = api_ + "/" + ohne_fuehrende_striche(endpunkt);
  a.kopfzeilen = {{"x-token", token}, {"Content-Type", "application/json"}};
  a.body = body;
  a.zeitlimit = dienst_pfade::PLUGIN_ZEITLIMIT;
  a.weiterleitungen_folgen = !body;
  a.max_bytes = PLUGIN_MAX_ANTWORT_BYTES;
  a.gesamtlimit = JSON_GESAMTLIMIT_FAKTOR * a.zeitlimit;
  if (beobachter) beobachter(a);
  return aus_transfer(uebertragen(a, umgebung_));
}

}  // namespace tandrel
