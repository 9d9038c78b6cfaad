#pragma once
// The outcome of one service request: success with the parsed answer (or the
// raw bytes of a download), a status failure with its HTTP status, or any
// other failure with a message.

#include <string>

#include "json/json_text.hpp"

namespace tandrel {

struct Ergebnis {
  enum class Art { erfolg, status_fehler, anderer_fehler };

  Art art = Art::anderer_fehler;
  Json wert;            // erfolg: the parsed answer
  std::string bytes;    // erfolg of a download: the body as received
  int status = 0;       // status_fehler: the final HTTP status
  std::string meldung;  // anderer_fehler: what went wrong
  bool zu_gross = false;  // anderer_fehler: the answer exceeded the request's size cap

  bool ok() const { return art == Art::erfolg; }
  bool ist_status() const { return art == Art::status_fehler; }

  static Ergebnis json(Json wert) {
    Ergebnis e;
    e.art = Art::erfolg;
    e.wert = std::move(wert);
    return e;
  }
  static Ergebnis roh(std::string bytes) {
    Ergebnis e;
    e.art = Art::erfolg;
    e.bytes = std::move(bytes);
    return e;
  }
  static Ergebnis status_von(int status) {
    Ergebnis e;
    e.art = Art::status_fehler;
    e.status = status;
    e.meldung = "HTTP " + std::to_string(status);
    return e;
  }
  static Ergebnis fehler(std::string meldung) {
    Ergebnis e;
    e.art = Art::anderer_fehler;
    e.meldung = std::move(meldung);
    return e;
  }
};

// The message of a failure cut to its first n characters, as the sending
// sites show it.
inline std::string fehlermeldung(const Ergebnis& e, std::size_t n) { return kuerze(e.meldung, n); }

}  // namespace tandrel
