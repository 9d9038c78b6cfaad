#include "views/anzeige.hpp"

#include <algorithm>
#include <iterator>
#include <vector>

#include "text/utf8.hpp"

namespace tandrel {
namespace {

// C0 and C1 controls, DEL, line and paragraph separators and the
// bidirectional marks, embeddings, overrides and isolates.
bool ist_steuerzeichen(char32_t z) {
  return z < 0x20 || (z >= 0x7F && z <= 0x9F) || z == 0x061C || z == 0x200E || z == 0x200F || z == 0x2028 ||
         z == 0x2029 || (z >= 0x202A && z <= 0x202E) || (z >= 0x2066 && z <= 0x2069);
}

struct Bereich {
  char32_t von, bis;
};

// The combining marks of the combining blocks, of Hebrew, Arabic, Syriac,
// Devanagari and Thai, and the variation selectors: the marks that stacking
// tricks use. A mark missing here only escapes the bound, it is still shown.
constexpr Bereich MARKEN[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF},   {0x05C1, 0x05C2}, {0x05C4, 0x05C5},
    {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},   {0x06D6, 0x06DC}, {0x06DF, 0x06E4},
    {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711}, {0x0730, 0x074A},   {0x0900, 0x0903}, {0x093A, 0x093C},
    {0x093E, 0x094F}, {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0E31, 0x0E31},   {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0x302A, 0x302F},   {0x3099, 0x309A}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
};

bool ist_marke(char32_t z) {
  if (z < MARKEN[0].von) return false;
  const auto* b = std::upper_bound(std::begin(MARKEN), std::end(MARKEN), z,
                                   [](char32_t wert, const Bereich& r) { return wert < r.von; });
  return b != std::begin(MARKEN) && z <= std::prev(b)->bis;
}

// With zeilen 0, every line break becomes a blank like any control character.
std::string bereinigt(std::string_view text, std::size_t zeichen, std::size_t zeilen) {
  std::string aus;
  aus.reserve(std::min(text.size(), 4 * zeichen));
  std::size_t gezaehlt = 0;
  std::size_t marken = 0;
  std::size_t zeile = 1;
  std::size_t i = 0;
  while (i < text.size() && gezaehlt < zeichen) {
    if (text[i] == '\n' && zeilen > 0) {
      if (zeile == zeilen) break;
      ++zeile;
      aus += '\n';
      ++i;
      ++gezaehlt;
      marken = 0;
      continue;
    }
    const std::size_t laenge = utf8_sequenzlaenge(text, i);
    if (laenge == 0) {
      // A byte that is no UTF-8 passes on; the crossing into Tcl repairs it.
      aus += text[i++];
      ++gezaehlt;
      marken = 0;
      continue;
    }
    const char32_t z = utf8_dekodiere(text, i, laenge);
    if (ist_marke(z)) {
      if (++marken > MARKEN_JE_ZEICHEN) {
        i += laenge;
        continue;
      }
      aus.append(text.substr(i, laenge));
    } else {
      marken = 0;
      if (ist_steuerzeichen(z)) {
        aus += ' ';
      } else {
        aus.append(text.substr(i, laenge));
      }
    }
    i += laenge;
    ++gezaehlt;
  }
  return aus;
}

}  // namespace

std::string einzeilig(std::string_view text, std::size_t zeichen) { return bereinigt(text, zeichen, 0); }

std::string fuer_label(std::string_view text, std::size_t zeichen, std::size_t zeilen) {
  return bereinigt(text, zeichen, std::max<std::size_t>(1, zeilen));
}

std::string fuer_textfeld(std::string_view text, std::size_t zeichen, std::size_t zeilen) {
  constexpr std::size_t UMBRUCH_AB = TEXTFELD_ZEILE - TEXTFELD_ZEILE / 10;
  std::string aus;
  aus.reserve(std::min(text.size(), 4 * zeichen) + 16);
  std::size_t gezaehlt = 0;
  std::size_t zeile = 1;
  std::size_t spalte = 0;
  // The last blank of the current line: its place in aus and its column.
  std::size_t blank_ort = std::string::npos;
  std::size_t blank_spalte = 0;
  std::size_t i = 0;
  while (i < text.size() && gezaehlt < zeichen) {
    const std::size_t laenge = std::max<std::size_t>(1, utf8_sequenzlaenge(text, i));
    const char c = text[i];
    if (c == '\n') {
      if (zeile == zeilen) break;
      ++zeile;
      spalte = 0;
      blank_ort = std::string::npos;
    } else if (spalte == TEXTFELD_ZEILE) {
      if (zeile == zeilen) break;
      ++zeile;
      if (blank_ort != std::string::npos && blank_spalte >= UMBRUCH_AB) {
        aus[blank_ort] = '\n';
        spalte -= blank_spalte + 1;
      } else {
        aus += '\n';
        spalte = 0;
      }
      blank_ort = std::string::npos;
    }
    if (c == ' ' || c == '\t') {
      blank_ort = aus.size();
      blank_spalte = spalte;
    }
    aus.append(text.substr(i, laenge));
    if (c != '\n') ++spalte;
    ++gezaehlt;
    i += laenge;
  }
  return aus;
}

}  // namespace tandrel

namespace tandrel {

std::string in_der_mitte_kuerzen(std::string_view praefix, std::string_view kern, std::string_view suffix,
                                 const std::function<bool(std::string_view)>& passt) {
  std::string ganz = std::string(praefix) + std::string(kern) + std::string(suffix);
  if (kern.empty() || passt(ganz)) return ganz;
  const std::size_t zahl = zeichenzahl(kern);
  // Byte offsets of each code point, so that a cut never splits a character.
  std::vector<std::size_t> grenzen;
  grenzen.reserve(zahl + 1);
  for (std::size_t i = 0; i < kern.size();) {
    grenzen.push_back(i);
    const std::size_t n = utf8_sequenzlaenge(kern, i);
    i += n == 0 ? 1 : n;
  }
  grenzen.push_back(kern.size());
  const std::size_t punkte = grenzen.size() - 1;
  const auto mit = [&](std::size_t behalten) {
    const std::size_t vorn = (behalten + 1) / 2;
    const std::size_t hinten = behalten - vorn;
    return std::string(praefix) + std::string(kern.substr(0, grenzen[vorn])) + "…" +
           std::string(kern.substr(grenzen[punkte - hinten])) + std::string(suffix);
  };
  // The most code points that still fit, found by halving: each try is one measurement.
  std::size_t gut = 0, schlecht = punkte;
  while (schlecht - gut > 1) {
    const std::size_t probe = gut + (schlecht - gut) / 2;
    if (passt(mit(probe))) {
      gut = probe;
    } else {
      schlecht = probe;
    }
  }
  return mit(gut);
}

}  // namespace tandrel
