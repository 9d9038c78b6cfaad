#include "app/optionen.hpp"

#include <cxxopts.hpp>

#include "files/datei_zugriff.hpp"
#include "service/dienst.hpp"
#include "service/pem_zertifikate.hpp"
#include "text/pfad.hpp"
#include "text/umgebung.hpp"
#include "ui/aussehen.hpp"

namespace tandrel {
namespace {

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

// A wrong call gets its line and where the usage is, not the usage itself, so
// the line that says what went wrong stays in view.
constexpr const char* HILFE_HINWEIS = "tandrel-client --help zeigt die Optionen\n";

StartEntscheidung opt_abbruch(const std::string& zeile) {
  StartEntscheidung e;
  e.code = 2;
  e.text = "tandrel-client: " + zeile + "\n";
  return e;
}

StartEntscheidung opt_falscher_aufruf(const std::string& zeile) {
  StartEntscheidung e = opt_abbruch(zeile);
  e.text += HILFE_HINWEIS;
  return e;
}

}  // namespace

std::optional<std::string> umgebung_des_prozesses(const std::string& name) { return umgebung_lesen(name); }

std::string ca_datei_fehler(const std::string& pfad) {
  std::optional<std::string> inhalt = datei_lesen_begrenzt(pfad_aus_utf8(pfad), CA_DATEI_MAX_BYTES);
  if (!inhalt) return "nicht lesbar";
  const std::size_t anzahl = pem_zertifikate_lesen(*inhalt, [](X509*) {});
  return anzahl > 0 ? std::string() : "enthält kein PEM-Zertifikat";
}

StartEntscheidung optionen_lesen(const std::vector<std::string>& argumente, const UmgebungLesen& umgebung,
                                 Konfiguration standard) {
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
        return opt_falscher_aufruf(a + " braucht einen Wert");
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
    return opt_falscher_aufruf("unbekannte Option");
  } catch (const cxxopts::exceptions::missing_argument&) {
    return opt_falscher_aufruf("eine Option braucht einen Wert");
  } catch (const cxxopts::exceptions::exception&) {
    return opt_falscher_aufruf("ungültiger Aufruf");
  }
  if (!r.unmatched().empty()) return opt_falscher_aufruf("unerwartetes Argument");
  for (const char* einmalig : {"api", "basis", "ca-datei"}) {
    if (r.count(einmalig) > 1) return opt_falscher_aufruf(std::string("--") + einmalig + " ist mehrfach angegeben");
  }

  if (r.count("help")) return {std::nullopt, 0, opt_hilfe_text(standard)};
  if (r.count("version")) return {std::nullopt, 0, "TandrelClient " + std::to_string(VERSION) + "\n"};

  const GewaehlterWert api = opt_waehlen(r, "api", umgebung, "TANDREL_API_URL", standard.api);
  const GewaehlterWert basis = opt_waehlen(r, "basis", umgebung, "TANDREL_BASIS_URL", standard.basis);
  const GewaehlterWert ca = opt_waehlen(r, "ca-datei", umgebung, "TANDREL_CA_FILE", standard.ca_datei);
  for (const GewaehlterWert* adresse : {&api, &basis}) {
    if (std::string fehler = adresse_fehler(adresse->text); !fehler.empty()) {
      return opt_abbruch("Adresse aus " + adresse->herkunft + " abgelehnt: " + fehler +
                         "; erwartet wird https://host[:port]/pfad");
    }
  }
  // An empty path means the system's trusted roots only.
  if (!ca.text.empty()) {
    if (std::string fehler = ca_datei_fehler(ca.text); !fehler.empty()) {
      return opt_abbruch("Zertifikatsdatei aus " + ca.herkunft + " " + fehler);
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
