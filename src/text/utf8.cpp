#include "text/utf8.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tandrel {

namespace {

// Step width of one character: a valid sequence, or a single byte that is not part of one.
std::size_t zeichenbreite(std::string_view bytes, std::size_t i) {
  const std::size_t laenge = utf8_sequenzlaenge(bytes, i);
  return laenge == 0 ? 1 : laenge;
}

// How a sequence starting at bytes[i] looks: the length its first byte asks
// for (0 when that byte starts none) and how many of its bytes are present
// and fit. The ranges for the second byte exclude overlong forms (E0, F0),
// encoded surrogates (ED) and code points above U+10FFFF (F4); C0, C1 and
// F5..FF never start a valid sequence.
struct Anfang {
  std::size_t erwartet = 0;
  std::size_t passend = 0;
};

Anfang anfang_bei(std::string_view bytes, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char erstes = byte(i);
  if (erstes < 0x80) return {1, 1};
  std::size_t laenge = 0;
  unsigned char zweites_min = 0x80;
  unsigned char zweites_max = 0xBF;
  if (erstes >= 0xC2 && erstes <= 0xDF) {
    laenge = 2;
  } else if (erstes >= 0xE0 && erstes <= 0xEF) {
    laenge = 3;
    if (erstes == 0xE0) {
      zweites_min = 0xA0;
    } else if (erstes == 0xED) {
      zweites_max = 0x9F;
    }
  } else if (erstes >= 0xF0 && erstes <= 0xF4) {
    laenge = 4;
    if (erstes == 0xF0) {
      zweites_min = 0x90;
    } else if (erstes == 0xF4) {
      zweites_max = 0x8F;
    }
  } else {
    return {};
  }
  std::size_t k = 1;
  if (i + k < bytes.size() && byte(i + k) >= zweites_min && byte(i + k) <= zweites_max) {
    ++k;
    while (k < laenge && i + k < bytes.size() && (byte(i + k) & 0xC0) == 0x80) ++k;
  }
  return {laenge, k};
}

// Length of the longest prefix at bytes[i] that could still begin a valid sequence
// (at least 1): the "maximal subpart" that Unicode replaces by a single U+FFFD.
std::size_t ungueltiger_teil(std::string_view bytes, std::size_t i) {
  return std::max<std::size_t>(1, anfang_bei(bytes, i).passend);
}

bool acht_ascii(const char* p) {
  std::uint64_t acht;
  std::memcpy(&acht, p, sizeof acht);
  return (acht & 0x8080808080808080ull) == 0;
}

}  // namespace

std::size_t utf8_sequenzlaenge(std::string_view bytes, std::size_t i) {
  const Anfang a = anfang_bei(bytes, i);
  return (a.erwartet != 0 && a.passend == a.erwartet) ? a.erwartet : 0;
}

char32_t utf8_dekodiere(std::string_view bytes, std::size_t i, std::size_t laenge) {
  const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(bytes[k])); };
  switch (laenge) {
    case 1:
      return byte(i);
    case 2:
      return ((byte(i) & 0x1F) << 6) | (byte(i + 1) & 0x3F);
    case 3:
      return ((byte(i) & 0x0F) << 12) | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F);
    default:
      return ((byte(i) & 0x07) << 18) | ((byte(i + 1) & 0x3F) << 12) | ((byte(i + 2) & 0x3F) << 6) |
             (byte(i + 3) & 0x3F);
  }
}

void utf8_anhaengen(std::string& aus, char32_t z) {
  if (z < 0x80) {
    aus += static_cast<char>(z);
  } else if (z < 0x800) {
    aus += static_cast<char>(0xC0 | (z >> 6));
    aus += static_cast<char>(0x80 | (z & 0x3F));
  } else if (z < 0x10000) {
    aus += static_cast<char>(0xE0 | (z >> 12));
    aus += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (z & 0x3F));
  } else {
    aus += static_cast<char>(0xF0 | (z >> 18));
    aus += static_cast<char>(0x80 | ((z >> 12) & 0x3F));
    aus += static_cast<char>(0x80 | ((z >> 6) & 0x3F));
    aus += static_cast<char>(0x80 | (z & 0x3F));
  }
}

bool ist_gueltiges_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Runs of ASCII, most of any JSON document, are passed eight bytes at a time.
    while (i + 8 <= bytes.size() && acht_ascii(bytes.data() + i)) i += 8;
    if (i >= bytes.size()) break;
    const std::size_t laenge = utf8_sequenzlaenge(bytes, i);
    if (laenge == 0) {
      return false;
    }
    i += laenge;
  }
  return true;
}

std::string utf8_ersetzen(std::string_view bytes) {
  std::string aus;
  aus.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t laenge = utf8_sequenzlaenge(bytes, i);
    if (laenge > 0) {
      aus.append(bytes.substr(i, laenge));
      i += laenge;
    } else {
      aus += "\xEF\xBF\xBD";
      i += ungueltiger_teil(bytes, i);
    }
  }
  return aus;
}

std::size_t zeichenzahl(std::string_view text) {
  std::size_t anzahl = 0;
  for (std::size_t i = 0; i < text.size(); i += zeichenbreite(text, i)) {
    ++anzahl;
  }
  return anzahl;
}

std::string kuerze(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  for (std::size_t gezaehlt = 0; gezaehlt < n && i < text.size(); ++gezaehlt) {
    i += zeichenbreite(text, i);
  }
  return std::string(text.substr(0, i));
}

}  // namespace tandrel
