#pragma once
// How a failed order or chat message reads: one rule for both actions.

#include <optional>
#include <string>

#include "service/ergebnis.hpp"

namespace tandrel {

inline constexpr const char* KEIN_JSON_OBJEKT = "Antwort ist kein JSON-Objekt";

// "Schlüssel falsch" for 401, "Fehler {code}" for another status, otherwise the
// failure's message cut to n characters; an answer that is no JSON object is a
// failure too. Nothing for an answer the action can read.
inline std::optional<std::string> fehlertext(const Ergebnis& e, std::size_t n) {
  if (e.ist_status()) return e.status == 401 ? std::string("Schlüssel falsch") : "Fehler " + std::to_string(e.status);
  if (!e.ok()) return fehlermeldung(e, n);
  if (!e.wert.is_object()) return kuerze(KEIN_JSON_OBJEKT, n);
  return std::nullopt;
}

}  // namespace tandrel
