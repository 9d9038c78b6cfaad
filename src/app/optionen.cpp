#include "app/optionen.hpp"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstdlib>
#include <cxxopts.hpp>

#include "gemeinsam/theme.hpp"
#include "service/datei_zugriff.hpp"
#include "service/dienst.hpp"

namespace tandrel {
namespace {

bool opt_ziffer(char c) { return c >= '0' && c <= '9'; }
bool opt_hex(char c) { return opt_ziffer(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool opt_buchstabe(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A host name or an IPv4 address: letters, digits, hyphens and dots.
bool opt_hostname(const std::string& host) {
  if (host.empty() || host.front() == '.' || host.front() == '-') return false;
  for (char c : host) {
    if (!opt_buchstabe(c) && !opt_ziffer(c) && c != '-' && c != '.') return false;
  }
  return true;
}

// An IPv6 address in brackets, such as [::1].
bool opt_ipv6_klammer(const std::string& host) {
  if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
  for (std::size_t i = 1; i + 1 < host.size(); ++i) {
    if (!opt_hex(host[i]) && host[i] != ':' && host[i] != '.') return false;
  }
  return true;
}

// The characters a path segment may hold as they stand (RFC 3986) besides
// percent escapes; "@" is left out, so that no address can be read as one
// with user information by a laxer parser.
bool opt_pfadzeichen(char c) {
  static constexpr std::string_view ERLAUBT = "-._~!$&'()*+,;=:/";
  return opt_buchstabe(c) || opt_ziffer(c) || ERLAUBT.find(c) != std::string_view::npos;
}

std::string opt_pfad_fehler(const std::string& pfad) {
  if (pfad.find_first_not_of('/') == std::string::npos) return "ohne Pfad";
  for (std::size_t i = 0; i < pfad.size(); ++i) {
    char c = pfad[i];
    if (c == '%') {
      if (i + 2 >= pfad.size() || !opt_hex(pfad[i + 1]) || !opt_hex(pfad[i + 2])) return "mit ungültigem %-Zeichen";
      i += 2;
    } else if (c == '?' || c == '#') {
      return "mit ? oder # (nur ein Pfad ist erlaubt)";
    } else if (c == '@') {
      return "mit @ im Pfad";
    } else if (!opt_pfadzeichen(c)) {
      return "mit einem unerlaubten Zeichen";
    }
  }
  return {};
}

std::string opt_ohne_schraegstrich(std::string adresse) {
  while (!adresse.empty() && adresse.back() == '/') adresse.pop_back();
  return adresse;
}

// One value with its origin, for the message that names where a wrong one came from.
struct GewaehlterWert {
  std::string text;
  std::string herkunft;
};

GewaehlterWert opt_waehlen(const cxxopts::ParseResult& r, const std::string& option, const UmgebungLesen& umgebung,
                           const std::string& variable, const std::string& standard) {
  if (r.count(option)) return {r[option].as<std::string>(), "--" + option};
  if (umgebung) {
    if (std::optional<std::string> wert = umgebung(variable); wert && !wert->empty()) return {*wert, variable};
  }
  return {standard, "Build-Einstellung " + variable};
}

constexpr const char* HILFE_KOPF =
    "Aufruf: tandrel-client [OPTIONEN]\n"
    "\n"
    "TandrelClient, die Konsole des KI-Schwarms.\n"
    "\n"
    "Optionen:\n"
    "  --api URL          Adresse des Dienstes, https://host[:port]/pfad\n"
    "  --basis URL        Adresse der Downloads, https://host[:port]/pfad\n"
    "  --ca-datei PFAD    zusätzliches Wurzelzertifikat (PEM), dem die Konsole vertraut\n"
    "  -h, --help         diese Hilfe zeigen\n"
    "  --version          die Version zeigen\n"
    "\n"
    "Ohne Option gelten die Umgebungsvariablen TANDREL_API_URL, TANDREL_BASIS_URL\n"
    "und TANDREL_CA_FILE, ohne diese die Voreinstellungen:\n";

std::string opt_hilfe_text(const Konfiguration& standard) {
  std::string t = HILFE_KOPF;
  t += "  --api   " + standard.api + "\n";
  t += "  --basis " + standard.basis + "\n";
  if (!standard.ca_datei.empty()) t += "  --ca-datei " + standard.ca_datei + "\n";
  return t;
}

StartEntscheidung opt_abbruch(const std::string& zeile, const std::string& hilfe) {
  StartEntscheidung e;
  e.code = 2;
  e.text = "tandrel-client: " + zeile + "\n" + (hilfe.empty() ? "" : "\n" + hilfe);
  return e;
}

}  // namespace

std::optional<std::string> umgebung_des_prozesses(const std::string& name) {
  if (const char* wert = std::getenv(name.c_str())) return std::string(wert);
  return std::nullopt;
}

std::string adresse_fehler(const std::string& adresse) {
  if (adresse.empty()) return "leer";
  for (unsigned char c : adresse) {
    if (c <= 0x20 || c == 0x7f) return "mit Leer- oder Steuerzeichen";
    if (c >= 0x80) return "mit Zeichen außerhalb von ASCII";
  }
  static constexpr std::string_view SCHEMA = "https://";
  if (adresse.size() < SCHEMA.size() || adresse.compare(0, SCHEMA.size(), SCHEMA) != 0) {
    return "ist keine https://-Adresse";
  }
  const std::size_t autoritaet_anfang = SCHEMA.size();
  const std::size_t pfad_anfang = adresse.find_first_of("/?#", autoritaet_anfang);
  const std::string autoritaet = adresse.substr(autoritaet_anfang, pfad_anfang - autoritaet_anfang);
  if (autoritaet.find('@') != std::string::npos) return "mit Benutzerangabe (…@)";
  std::string host = autoritaet;
  std::string port;
  const std::size_t klammer_zu = autoritaet.rfind(']');
  const std::size_t doppelpunkt = autoritaet.rfind(':');
  if (doppelpunkt != std::string::npos && (klammer_zu == std::string::npos || doppelpunkt > klammer_zu)) {
    host = autoritaet.substr(0, doppelpunkt);
    port = autoritaet.substr(doppelpunkt + 1);
    if (port.empty() || port.size() > 5 || !std::all_of(port.begin(), port.end(), opt_ziffer) || std::stoi(port) < 1 ||
        std::stoi(port) > 65535) {
      return "mit ungültigem Port";
    }
  }
  if (host.empty()) return "ohne Host";
  if (!opt_hostname(host) && !opt_ipv6_klammer(host)) return "mit ungültigem Host";
  if (pfad_anfang == std::string::npos) return "ohne Pfad";
  return opt_pfad_fehler(adresse.substr(pfad_anfang));
}

std::string ca_datei_fehler(const std::string& pfad) {
  std::optional<std::string> inhalt = datei_lesen_begrenzt(pfad, CA_DATEI_MAX_BYTES);
  if (!inhalt) return "nicht lesbar";
  BIO* bio = BIO_new_mem_buf(inhalt->data(), static_cast<int>(inhalt->size()));
  if (!bio) return "nicht lesbar";
  X509* zertifikat = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
  const bool gefunden = zertifikat != nullptr;
  X509_free(zertifikat);
  BIO_free(bio);
  ERR_clear_error();
  return gefunden ? std::string() : "enthält kein PEM-Zertifikat";
}

StartEntscheidung optionen_lesen(const std::vector<std::string>& argumente, const UmgebungLesen& umgebung,
                                 Konfiguration standard) {
  const std::string hilfe = opt_hilfe_text(standard);
  cxxopts::Options optionen("tandrel-client");
  optionen.add_options()("api", "", cxxopts::value<std::string>())("basis", "", cxxopts::value<std::string>())(
      "ca-datei", "", cxxopts::value<std::string>())("h,help", "")("version", "");

  // cxxopts would take the next option as the value ("--basis --api …"), so
  // an option with a value is checked first for one that follows it.
  for (std::size_t i = 0; i < argumente.size(); ++i) {
    const std::string& a = argumente[i];
    if (a == "--") break;
    if (a == "--api" || a == "--basis" || a == "--ca-datei") {
      if (i + 1 == argumente.size() || (argumente[i + 1].size() > 1 && argumente[i + 1][0] == '-')) {
        return opt_abbruch(a + " braucht einen Wert", hilfe);
      }
      ++i;
    }
  }

  // cxxopts wants argv as C strings; the words stay alive in `argumente`.
  std::vector<const char*> argv{"tandrel-client"};
  for (const std::string& a : argumente) argv.push_back(a.c_str());
  cxxopts::ParseResult r;
  try {
    r = optionen.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const cxxopts::exceptions::no_such_option&) {
    return opt_abbruch("unbekannte Option", hilfe);
  } catch (const cxxopts::exceptions::missing_argument&) {
    return opt_abbruch("eine Option braucht einen Wert", hilfe);
  } catch (const cxxopts::exceptions::exception&) {
    return opt_abbruch("ungültiger Aufruf", hilfe);
  }
  if (!r.unmatched().empty()) return opt_abbruch("unerwartetes Argument", hilfe);
  for (const char* einmalig : {"api", "basis", "ca-datei"}) {
    if (r.count(einmalig) > 1) return opt_abbruch(std::string("--") + einmalig + " ist mehrfach angegeben", hilfe);
  }

  if (r.count("help")) return {std::nullopt, 0, hilfe};
  if (r.count("version")) return {std::nullopt, 0, "TandrelClient " + std::to_string(VERSION) + "\n"};

  const GewaehlterWert api = opt_waehlen(r, "api", umgebung, "TANDREL_API_URL", standard.api);
  const GewaehlterWert basis = opt_waehlen(r, "basis", umgebung, "TANDREL_BASIS_URL", standard.basis);
  const GewaehlterWert ca = opt_waehlen(r, "ca-datei", umgebung, "TANDREL_CA_FILE", standard.ca_datei);
  for (const GewaehlterWert* adresse : {&api, &basis}) {
    if (std::string fehler = adresse_fehler(adresse->text); !fehler.empty()) {
      return opt_abbruch(
          "Adresse aus " + adresse->herkunft + " abgelehnt: " + fehler + "; erwartet wird https://host[:port]/pfad",
          "");
    }
  }
  // An empty path means the system's trusted roots only.
  if (!ca.text.empty()) {
    if (std::string fehler = ca_datei_fehler(ca.text); !fehler.empty()) {
      return opt_abbruch("Zertifikatsdatei aus " + ca.herkunft + " " + fehler, "");
    }
  }

  standard.api = opt_ohne_schraegstrich(api.text);
  standard.basis = opt_ohne_schraegstrich(basis.text);
  standard.ca_datei = ca.text;
  StartEntscheidung e;
  e.konfiguration = std::move(standard);
  return e;
}

}  // namespace tandrel
