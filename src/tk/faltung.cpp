#include "tk/faltung.hpp"

#include <tcl.h>

#include "text/utf8.hpp"

namespace tandrel {
namespace {

// Lower case of the upper case, so that letters with two lower forms (final
// sigma, long s) meet their usual form. Tcl's tables need neither an
// interpreter nor a display; Tcl 8.6 gives back 16-bit characters, so letters
// beyond the first plane (Deseret, Osage, Adlam) keep their case.
char32_t falte(char32_t zeichen) {
  if (zeichen > 0xFFFF) return zeichen;
  return static_cast<char32_t>(Tcl_UniCharToLower(Tcl_UniCharToUpper(static_cast<int>(zeichen))));
}

}  // namespace

void falten(std::string_view text, std::string& aus) {
  aus.clear();
  aus.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Most log text is ASCII, which needs no table.
    if (byte < 0x80) {
      aus += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
      ++i;
      continue;
    }
    const std::size_t laenge = utf8_sequenzlaenge(text, i);
    if (laenge == 0) {
      aus += text[i];
      ++i;
      continue;
    }
    const char32_t zeichen = falte(utf8_dekodiere(text, i, laenge));
    // A fold never yields a surrogate or nothing; should the table ever do so, the letter stays.
    if (zeichen == 0 || (zeichen >= 0xD800 && zeichen <= 0xDFFF)) {
      aus.append(text.substr(i, laenge));
    } else {
      utf8_anhaengen(aus, zeichen);
    }
    i += laenge;
  }
}

}  // namespace tandrel
