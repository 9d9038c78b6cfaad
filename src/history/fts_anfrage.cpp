#include "history/fts_anfrage.hpp"

#include <algorithm>
#include <vector>

#include "text/utf8.hpp"

namespace tandrel {
namespace {

// White space and control characters of Unicode, which split words as the
// space does: a word never holds one, so a pasted tab or line break cannot
// glue two words together.
bool trennt_fts_woerter(char32_t c) {
  if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) return true;
  switch (c) {
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200B;
  }
}

// Whether the index can hold any of the word: the tokenizer drops ASCII
// punctuation, so "(" or "\"\"" alone would ask for nothing. Non-ASCII
// characters are kept; the tokenizer decides about them.
bool hat_fts_zeichen(std::string_view wort) {
  for (const unsigned char c : wort) {
    if (c >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  }
  return false;
}

}  // namespace

std::string fts_anfrage(std::string_view eingabe) {
  if (eingabe.size() > FTS_ANFRAGE_MAX_BYTES) {
    // Cut before a character that the bound would split, rather than leave a
    // replacement character at the end of the last word.
    std::size_t schnitt = FTS_ANFRAGE_MAX_BYTES;
    while (schnitt > FTS_ANFRAGE_MAX_BYTES - 3 && (static_cast<unsigned char>(eingabe[schnitt]) & 0xC0) == 0x80) {
      --schnitt;
    }
    eingabe = eingabe.substr(0, schnitt);
  }
  const std::string text = utf8_ersetzen(eingabe);

  std::vector<std::string_view> woerter;
  // Whether the last word taken was a repeat: then it is asked for whole
  // already, and no word becomes a prefix.
  bool letztes_doppelt = false;
  std::size_t anfang = std::string::npos;
  const auto wort_ende = [&](std::size_t ende) {
    if (anfang == std::string::npos) return;
    const std::string_view wort(text.data() + anfang, ende - anfang);
    anfang = std::string::npos;
    if (!hat_fts_zeichen(wort) || woerter.size() >= FTS_ANFRAGE_MAX_WOERTER) return;
    // A repeated word adds nothing to the query but would multiply the
    // matches that snippet() weighs against each other.
    letztes_doppelt = std::find(woerter.begin(), woerter.end(), wort) != woerter.end();
    if (!letztes_doppelt) woerter.push_back(wort);
  };
  for (std::size_t i = 0; i < text.size();) {
    // After utf8_ersetzen every position starts a valid sequence; the guard
    // only keeps the loop finite should that ever change.
    const std::size_t laenge = std::max<std::size_t>(utf8_sequenzlaenge(text, i), 1);
    const char32_t zeichen = utf8_dekodiere(text, i, laenge);
    if (trennt_fts_woerter(zeichen)) {
      wort_ende(i);
    } else if (anfang == std::string::npos) {
      anfang = i;
    }
    i += laenge;
  }
  wort_ende(text.size());

  std::string anfrage;
  for (const std::string_view wort : woerter) {
    if (!anfrage.empty()) anfrage += ' ';
    anfrage += '"';
    for (const char c : wort) {
      if (c == '"') anfrage += '"';
      anfrage += c;
    }
    anfrage += '"';
  }
  if (!anfrage.empty() && !letztes_doppelt) anfrage += '*';
  return anfrage;
}

}  // namespace tandrel
