#include "plugins/endpunkt.hpp"

#include <cctype>

#include "text/utf8.hpp"

namespace tandrel {
namespace {

bool ist_leerraum_oder_steuerzeichen(char32_t c) {
  // C0 and C1 controls, DEL, and the Unicode blanks and line separators.
  return c <= 0x20 || c == 0x7f || (c >= 0x80 && c <= 0xa0) || c == 0x1680 || (c >= 0x2000 && c <= 0x200b) ||
         c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000 || c == 0xfeff;
}

int hex_wert(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The segment with its percent escapes undone; an incomplete escape stays as it is.
std::string entschluesselt(std::string_view segment) {
  std::string klar;
  for (std::size_t i = 0; i < segment.size(); ++i) {
    if (segment[i] == '%' && i + 2 < segment.size()) {
      const int hoch = hex_wert(segment[i + 1]);
      const int tief = hex_wert(segment[i + 2]);
      if (hoch >= 0 && tief >= 0) {
        klar.push_back(static_cast<char>(hoch * 16 + tief));
        i += 2;
        continue;
      }
    }
    klar.push_back(segment[i]);
  }
  return klar;
}

bool hat_schema(std::string_view pfad) {
  // An RFC 3986 scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
  if (pfad.empty() || !std::isalpha(static_cast<unsigned char>(pfad[0]))) return false;
  for (char c : pfad.substr(1)) {
    if (c == ':') return true;
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// "\x" with two or "\u" with four lower-case hexadecimal digits.
void escape_anhaengen(std::string& aus, char art, unsigned wert) {
  static constexpr char ZIFFERN[] = "0123456789abcdef";
  aus += '\\';
  aus += art;
  for (int stelle = art == 'x' ? 1 : 3; stelle >= 0; --stelle) aus += ZIFFERN[(wert >> (4 * stelle)) & 0xfu];
}

}  // namespace

std::string endpunkt_zitat(std::string_view endpunkt) {
  std::string aus = "\"";
  std::size_t zeichen = 0;
  std::size_t i = 0;
  for (; i < endpunkt.size() && zeichen < ENDPUNKT_ZITAT_ZEICHEN; ++zeichen) {
    const std::size_t laenge = utf8_sequenzlaenge(endpunkt, i);
    if (laenge == 0) {
      // A byte outside any valid sequence is shown by its value.
      escape_anhaengen(aus, 'x', static_cast<unsigned char>(endpunkt[i]));
      ++i;
      continue;
    }
    const char32_t c = utf8_dekodiere(endpunkt, i, laenge);
    if (c == '"' || c == '\\') {
      aus += '\\';
      aus += static_cast<char>(c);
    } else if (c != ' ' && ist_leerraum_oder_steuerzeichen(c)) {
      escape_anhaengen(aus, c < 0x80 ? 'x' : 'u', static_cast<unsigned>(c));
    } else {
      aus.append(endpunkt.substr(i, laenge));
    }
    i += laenge;
  }
  aus += '"';
  if (i < endpunkt.size()) aus += "…";
  return aus;
}

std::optional<std::string> endpunkt_abgelehnt(std::string_view endpunkt) {
  for (std::size_t i = 0; i < endpunkt.size();) {
    // Texts from Tcl are valid UTF-8; a stray byte is checked on its own.
    const std::size_t laenge = utf8_sequenzlaenge(endpunkt, i);
    const char32_t c = laenge ? utf8_dekodiere(endpunkt, i, laenge) : static_cast<unsigned char>(endpunkt[i]);
    if (ist_leerraum_oder_steuerzeichen(c)) return "Leer- oder Steuerzeichen im Endpunkt";
    i += laenge ? laenge : 1;
  }
  if (endpunkt.find('\\') != std::string_view::npos) return "Backslash im Endpunkt";
  std::string_view pfad = endpunkt;
  while (!pfad.empty() && pfad.front() == '/') pfad.remove_prefix(1);
  if (hat_schema(pfad)) return "Endpunkt mit eigener Adresse";
  pfad = pfad.substr(0, pfad.find_first_of("?#"));
  while (true) {
    const std::size_t ende = pfad.find('/');
    const std::string segment = entschluesselt(pfad.substr(0, ende));
    if (segment == "." || segment == "..") return "Endpunkt verlässt die Dienstadresse";
    // An encoded slash or backslash would hide a segment from the check above.
    if (segment.find_first_of("/\\") != std::string::npos) return "kodierter Schrägstrich im Endpunkt";
    if (ende == std::string_view::npos) break;
    pfad.remove_prefix(ende + 1);
  }
  return std::nullopt;
}

}  // namespace tandrel
