#include "optionen.hpp"

#include <charconv>
#include <optional>

namespace tandrel::demo {
namespace {

std::optional<long> zahl(const std::string& text, long min, long max) {
  long wert = 0;
  const char* ende = text.data() + text.size();
  const auto [rest, fehler] = std::from_chars(text.data(), ende, wert);
  if (text.empty() || fehler != std::errc() || rest != ende || wert < min || wert > max) return std::nullopt;
  return wert;
}

bool ist_pfad(const std::string& text) { return !text.empty() && text[0] == '/'; }

}  // namespace

std::variant<Konfiguration, std::string> optionen_lesen(const std::vector<std::string>& argumente) {
  Konfiguration k;
  bool daten_gesetzt = false;
  for (std::size_t i = 0; i < argumente.size(); ++i) {
    const std::string& name = argumente[i];
    if (name == "--neue-version") {
      k.neue_version = true;
      continue;
    }
    if (name == "--falsche-pruefsumme") {
      k.falsche_pruefsumme = true;
      continue;
    }
    if (name.rfind("--", 0) != 0) return "unerwartetes Argument: " + name;
    if (i + 1 >= argumente.size()) return name + " braucht einen Wert";
    const std::string& wert = argumente[++i];
    if (name == "--daten") {
      if (wert.empty()) return "--daten braucht einen Ordner";
      k.daten = wert;
      daten_gesetzt = true;
    } else if (name == "--port") {
      const auto n = zahl(wert, 0, 65535);
      if (!n) return "--port: 0 bis 65535";
      k.port = static_cast<int>(*n);
    } else if (name == "--token") {
      if (wert.empty()) return "--token darf nicht leer sein";
      k.token = wert;
    } else if (name == "--pool") {
      const auto n = zahl(wert, 1, static_cast<long>(POOL_MAX));
      if (!n) return "--pool: 1 bis " + std::to_string(POOL_MAX);
      k.pool = static_cast<std::size_t>(*n);
    } else if (name == "--exe-datei") {
      if (wert.empty()) return "--exe-datei braucht eine Datei";
      k.exe_datei = wert;
    } else if (name == "--langsam") {
      const auto n = zahl(wert, 0, LANGSAM_MAX_MS);
      if (!n) return "--langsam: 0 bis " + std::to_string(LANGSAM_MAX_MS) + " ms";
      k.langsam = std::chrono::milliseconds(*n);
    } else if (name == "--status") {
      const auto gleich = wert.rfind('=');
      const std::string pfad = gleich == std::string::npos ? "" : wert.substr(0, gleich);
      const auto code = gleich == std::string::npos ? std::nullopt : zahl(wert.substr(gleich + 1), 200, 599);
      if (!ist_pfad(pfad) || !code) return "--status erwartet PFAD=CODE mit einem Code von 200 bis 599";
      k.status[pfad] = static_cast<int>(*code);
    } else if (name == "--gross-dokumente") {
      if (wert != "wechselnd" && wert != "gleich") return "--gross-dokumente: wechselnd oder gleich";
      k.gross = wert == "wechselnd" ? GrossModus::wechselnd : GrossModus::gleich;
    } else if (name == "--stockt" || name == "--kaputtes-utf8" || name == "--abbruch") {
      if (!ist_pfad(wert)) return name + " erwartet einen Pfad, der mit / beginnt";
      auto& menge = name == "--stockt" ? k.stockt : name == "--abbruch" ? k.abbruch : k.kaputtes_utf8;
      menge.insert(wert);
    } else {
      return "unbekannte Option: " + name;
    }
  }
  if (!daten_gesetzt) return "--daten fehlt";
  return k;
}

}  // namespace tandrel::demo
