#include "tk/tcl_text.hpp"

#include <tcl.h>

#include "text/utf8.hpp"

namespace tandrel::tk {
namespace {

constexpr char ERSATZ[] = "\xEF\xBF\xBD";

// Encodings are process-wide in Tcl; the utf-8 one is fetched once and kept.
Tcl_Encoding utf8_encoding() {
  static Tcl_Encoding enc = [] {
    Tcl_FindExecutable(nullptr);
    return Tcl_GetEncoding(nullptr, "utf-8");
  }();
  return enc;
}

// The UTF-16 unit of a surrogate written as three bytes (ED A0..BF 80..BF),
// or 0 when none starts at bytes[i].
char32_t surrogat_bei(std::string_view bytes, std::size_t i) {
  if (bytes.size() - i < 3) return 0;
  const auto b0 = static_cast<unsigned char>(bytes[i]);
  const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
  const auto b2 = static_cast<unsigned char>(bytes[i + 2]);
  if (b0 != 0xED || b1 < 0xA0 || b1 > 0xBF || (b2 & 0xC0) != 0x80) return 0;
  return 0xD000 | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
}

// Tcl 8.6 holds text as UTF-16 units and writes an unpaired surrogate as its
// three-byte form, which no UTF-8 reader accepts. A proper pair in that form
// becomes its one character, every unpaired unit one U+FFFD, and any other
// broken part goes through the common repair.
std::string als_standard_utf8(std::string_view bytes) {
  if (ist_gueltiges_utf8(bytes)) return std::string(bytes);
  std::string aus;
  aus.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (const char32_t hoch = surrogat_bei(bytes, i)) {
      const char32_t tief = hoch < 0xDC00 ? surrogat_bei(bytes, i + 3) : 0;
      if (tief >= 0xDC00) {
        utf8_anhaengen(aus, 0x10000 + ((hoch - 0xD800) << 10) + (tief - 0xDC00));
        i += 6;
      } else {
        aus += ERSATZ;
        i += 3;
      }
      continue;
    }
    // Up to the next surrogate, which can never sit inside another sequence.
    std::size_t ende = i + 1;
    while (ende < bytes.size() && surrogat_bei(bytes, ende) == 0) ++ende;
    aus += utf8_ersetzen(bytes.substr(i, ende - i));
    i = ende;
  }
  return aus;
}

}  // namespace

Tcl_Obj* nach_tcl(std::string_view utf8) {
  // ASCII without NUL reads the same in Tcl's internal form; most texts are
  // such, and the many small ones of a large JSON answer need no conversion.
  bool nur_ascii = true;
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    nur_ascii = nur_ascii && b != 0 && b < 0x80;
  }
  if (nur_ascii) return Tcl_NewStringObj(utf8.data(), static_cast<int>(utf8.size()));
  // Tcl would read each broken byte as a Latin-1 character ("ÿ" for FF), so
  // the screen would show what no file or request holds.
  std::string repariert;
  if (!ist_gueltiges_utf8(utf8)) {
    repariert = utf8_ersetzen(utf8);
    utf8 = repariert;
  }
  Tcl_DString ds;
  Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), static_cast<int>(utf8.size()), &ds);
  Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
  Tcl_DStringFree(&ds);
  return obj;
}

void tcl_form_anhaengen(std::string& aus, std::string_view utf8) {
  // Broken parts as nach_tcl repairs them: each maximal one becomes one U+FFFD.
  std::string repariert;
  if (!ist_gueltiges_utf8(utf8)) {
    repariert = utf8_ersetzen(utf8);
    utf8 = repariert;
  }
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t laenge = utf8_sequenzlaenge(utf8, i);
    if (laenge == 1 && utf8[i] == '\0') {
      aus += "\xC0\x80";
    } else if (laenge == 4) {
      const char32_t zeichen = utf8_dekodiere(utf8, i, laenge) - 0x10000;
      for (const char32_t einheit : {0xD800 + (zeichen >> 10), 0xDC00 + (zeichen & 0x3FF)}) {
        aus += static_cast<char>(0xE0 | (einheit >> 12));
        aus += static_cast<char>(0x80 | ((einheit >> 6) & 0x3F));
        aus += static_cast<char>(0x80 | (einheit & 0x3F));
      }
    } else {
      aus.append(utf8.substr(i, laenge));
    }
    i += laenge;
  }
}

bool ist_schon_tcl_form(std::string_view utf8) {
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0 || b >= 0xF0) return false;
  }
  return ist_gueltiges_utf8(utf8);
}

Tcl_Obj* nach_tcl_aus_tcl_form(std::string_view tcl_form) {
  return Tcl_NewStringObj(tcl_form.data(), static_cast<int>(tcl_form.size()));
}

std::string von_tcl_text(const char* tcl_utf, int laenge) {
  Tcl_DString ds;
  Tcl_UtfToExternalDString(utf8_encoding(), tcl_utf, laenge, &ds);
  std::string out = als_standard_utf8(
      std::string_view(Tcl_DStringValue(&ds), static_cast<std::size_t>(Tcl_DStringLength(&ds))));
  Tcl_DStringFree(&ds);
  return out;
}

std::string von_tcl(Tcl_Obj* obj) {
  int laenge = 0;
  const char* text = Tcl_GetStringFromObj(obj, &laenge);
  return von_tcl_text(text, laenge);
}

}  // namespace tandrel::tk
