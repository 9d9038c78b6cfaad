#include <cstdlib>
#include <filesystem>

#include "notify/desktop_meldung.hpp"
#include "text/utf8.hpp"

namespace tandrel {
namespace {

bool ist_steuerzeichen(char32_t z) { return z < 0x20 || (z >= 0x7f && z <= 0x9f); }

void maskiert_anhaengen(std::string& aus, char32_t z) {
  switch (z) {
    case '&': aus += "&amp;"; return;
    case '<': aus += "&lt;"; return;
    case '>': aus += "&gt;"; return;
    default: utf8_anhaengen(aus, z);
  }
}

// D-Bus addresses escape every byte outside a small safe set as %XX.
std::string adresswert(std::string_view roh) {
  static constexpr char HEX[] = "0123456789abcdef";
  std::string aus;
  for (const unsigned char c : roh) {
    const bool sicher = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
                        c == '_' || c == '/' || c == '.' || c == '\\' || c == '*';
    if (sicher) {
      aus.push_back(static_cast<char>(c));
    } else {
      aus.push_back('%');
      aus.push_back(HEX[c >> 4]);
      aus.push_back(HEX[c & 0x0f]);
    }
  }
  return aus;
}

}  // namespace

std::string meldung_bereinigen(std::string_view roh, std::size_t grenze, bool zeilen, bool markup) {
  const std::string gueltig = utf8_ersetzen(roh);
  const bool zu_lang = zeichenzahl(gueltig) > grenze;
  const std::string kern = zu_lang ? kuerze(gueltig, grenze > 0 ? grenze - 1 : 0) : gueltig;
  std::string aus;
  aus.reserve(kern.size() + 8);
  for (std::size_t i = 0; i < kern.size();) {
    const std::size_t n = utf8_sequenzlaenge(kern, i);
    if (n == 0) {  // cannot happen after utf8_ersetzen; never loop on it
      ++i;
      continue;
    }
    char32_t z = utf8_dekodiere(kern, i, n);
    i += n;
    if (ist_steuerzeichen(z) && !(z == '\n' && zeilen)) z = ' ';
    if (markup) {
      maskiert_anhaengen(aus, z);
    } else {
      utf8_anhaengen(aus, z);
    }
  }
  if (zu_lang) aus += "…";
  return aus;
}

std::optional<std::string> sitzungsbus_adresse() {
  if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return std::string(a);
  const char* laufzeit = std::getenv("XDG_RUNTIME_DIR");
  if (!laufzeit || !*laufzeit) return std::nullopt;
  const std::filesystem::path sockel = std::filesystem::path(laufzeit) / "bus";
  std::error_code fehler;
  if (!std::filesystem::is_socket(sockel, fehler)) return std::nullopt;
  return "unix:path=" + adresswert(sockel.string());
}

}  // namespace tandrel
