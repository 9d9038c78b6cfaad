#include "views/urteil.hpp"

#include <algorithm>
#include <cstring>

#include "text/utf8.hpp"
#include "ui/dokument.hpp"

namespace tandrel {
namespace {

char klein(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : c; }

// Whether text at i starts with wort (given in lower case), ignoring ASCII letter case.
bool beginnt_mit(std::string_view text, std::size_t i, std::string_view wort) {
  if (text.size() - i < wort.size()) return false;
  for (std::size_t k = 0; k < wort.size(); ++k) {
    if (klein(text[i + k]) != wort[k]) return false;
  }
  return true;
}

// The position after the white space that starts at i.
std::size_t nach_leerraum(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    const std::size_t laenge = utf8_sequenzlaenge(text, i);
    if (laenge == 0 || !ist_leerraum(utf8_dekodiere(text, i, laenge))) break;
    i += laenge;
  }
  return i;
}

// The position of the next c at or after i, or the text's size.
std::size_t naechstes(std::string_view text, std::size_t i, char c) {
  if (i >= text.size()) return text.size();
  const void* p = std::memchr(text.data() + i, c, text.size() - i);
  return p ? static_cast<std::size_t>(static_cast<const char*>(p) - text.data()) : text.size();
}

}  // namespace

std::optional<std::string> urteil_finden(std::string_view text) {
  static constexpr std::string_view MARKE = "urteil:";
  // The next 'u' and 'U' are kept apart and each searched again only once
  // passed, so the scan stays linear however the two cases interleave.
  std::size_t naechstes_klein = naechstes(text, 0, 'u');
  std::size_t naechstes_gross = naechstes(text, 0, 'U');
  std::size_t i = 0;
  while (true) {
    if (naechstes_klein < i) naechstes_klein = naechstes(text, i, 'u');
    if (naechstes_gross < i) naechstes_gross = naechstes(text, i, 'U');
    i = std::min(naechstes_klein, naechstes_gross);
    if (i >= text.size()) break;
    if (beginnt_mit(text, i, MARKE)) {
      // A white-space run after one marker holds no other marker, so every
      // byte is looked at a bounded number of times.
      const std::size_t wort = nach_leerraum(text, i + MARKE.size());
      if (beginnt_mit(text, wort, "go")) return "GO";
      if (beginnt_mit(text, wort, "nachbessern")) return "NACHBESSERN";
      i = wort;
      continue;
    }
    ++i;
  }
  return std::nullopt;
}

}  // namespace tandrel
