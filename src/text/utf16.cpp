#include "text/utf16.hpp"

#include "text/utf8.hpp"

namespace tandrel {

std::u16string utf16_aus_utf8(std::string_view text) {
  const std::string gueltig = utf8_ersetzen(text);
  std::u16string aus;
  aus.reserve(gueltig.size());
  for (std::size_t i = 0; i < gueltig.size();) {
    const std::size_t laenge = utf8_sequenzlaenge(gueltig, i);
    const char32_t zeichen = utf8_dekodiere(gueltig, i, laenge);
    i += laenge;
    if (zeichen < 0x10000) {
      aus += static_cast<char16_t>(zeichen);
    } else {
      const char32_t rest = zeichen - 0x10000;
      aus += static_cast<char16_t>(0xD800 + (rest >> 10));
      aus += static_cast<char16_t>(0xDC00 + (rest & 0x3FF));
    }
  }
  return aus;
}

std::string utf8_aus_utf16(std::u16string_view text) {
  std::string aus;
  aus.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t einheit = text[i];
    char32_t zeichen = einheit;
    if (einheit >= 0xD800 && einheit <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      zeichen = 0x10000 + ((static_cast<char32_t>(einheit) - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (einheit >= 0xD800 && einheit <= 0xDFFF) {
      zeichen = 0xFFFD;
    }
    utf8_anhaengen(aus, zeichen);
  }
  return aus;
}

}  // namespace tandrel
