#include "settings/update_meta.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "ui/aussehen.hpp"
#include "ui/dokument.hpp"
#include "ui/fehlertext.hpp"

namespace tandrel {
namespace {

// A decimal integer with an optional sign and blanks around it, e.g. " +375 ".
std::optional<long long> ganzzahl_aus_text(const std::string& text) {
  std::string kern = ohne_rand(text);
  std::size_t start = 0;
  if (!kern.empty() && (kern[0] == '+' || kern[0] == '-')) start = 1;
  if (start == kern.size()) return std::nullopt;
  for (std::size_t i = start; i < kern.size(); ++i) {
    if (kern[i] < '0' || kern[i] > '9') return std::nullopt;
  }
  // from_chars takes a minus but no plus.
  const char* anfang = kern.data() + (kern[0] == '+' ? 1 : 0);
  long long wert = 0;
  const auto [ende, fehler] = std::from_chars(anfang, kern.data() + kern.size(), wert);
  if (fehler != std::errc() || ende != kern.data() + kern.size()) return std::nullopt;
  return wert;
}

std::optional<long long> version_von(const Json* v) {
  if (!v) return 0;
  if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
  if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<long long>();
  if (v->is_number_unsigned()) {
    const auto u = v->get<unsigned long long>();
    if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) return std::nullopt;
    return static_cast<long long>(u);
  }
  if (v->is_number_float()) {
    const double d = std::trunc(v->get<double>());
    // Beyond the range of the type the number has no integer to stand for.
    if (!(d >= -9.2e18 && d <= 9.2e18)) return std::nullopt;
    return static_cast<long long>(d);
  }
  if (v->is_string()) return ganzzahl_aus_text(v->get<std::string>());
  return std::nullopt;
}

std::optional<std::string> sha256_von(const Json* s) {
  if (!s || s->is_null() || (s->is_boolean() && !s->get<bool>()) || (s->is_number() && s->get<double>() == 0)) {
    return std::string();
  }
  if (!s->is_string()) return std::nullopt;
  std::string text = ohne_rand(s->get<std::string>());
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

UpdateMetaErgebnis update_meta_lesen(const Json& dokument) {
  if (!dokument.is_object()) return {std::nullopt, KEIN_JSON_OBJEKT};
  const auto version = version_von(feld(dokument, "version"));
  if (!version) return {std::nullopt, "version ist keine ganze Zahl"};
  const auto sha256 = sha256_von(feld(dokument, "sha256"));
  if (!sha256) return {std::nullopt, "sha256 ist kein Text"};
  return {UpdateMeta{*version, *sha256}, ""};
}

PruefAnzeige pruef_anzeige(const UpdateMeta& meta, int installiert) {
  if (meta.version > installiert && !meta.sha256.empty()) {
    return {{"Neue Version v" + std::to_string(meta.version) + " verfügbar (installiert: v" +
                 std::to_string(installiert) + ").",
             SIGNAL},
            true};
  }
  if (meta.version > installiert) return {{"Update verfügbar, aber kein Hash — gesperrt.", ALARM}, false};
  return {{"Du hast die neueste Version (v" + std::to_string(installiert) + ").", DIM}, false};
}

Meldung pruef_fehler(const Ergebnis& e) {
  if (e.ist_status()) {
    if (e.status == 401) return {"Schlüssel falsch/fehlt", ALARM};
    return {"Prüfen fehlgeschlagen (" + std::to_string(e.status) + ")", ALARM};
  }
  return pruef_fehler_text(e.meldung);
}

Meldung pruef_fehler_text(const std::string& meldung) {
  return {"Prüfen fehlgeschlagen: " + kuerze(meldung, 40), ALARM};
}

}  // namespace tandrel
