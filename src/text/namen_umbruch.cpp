#include "text/namen_umbruch.hpp"

#include <vector>

#include "text/utf8.hpp"

namespace tandrel {
namespace {

// One piece of a line that is never broken, with the blanks before it.
struct NamenStueck {
  std::string_view blanks;
  std::string_view wort;
};

bool ist_blank(char c) { return c == ' ' || c == '\t'; }

// The pieces of one line: words split after "-", "/", "." and before "@".
std::vector<NamenStueck> namen_stuecke(std::string_view zeile) {
  std::vector<NamenStueck> stuecke;
  std::size_t i = 0;
  while (i < zeile.size()) {
    const std::size_t blank_anfang = i;
    while (i < zeile.size() && ist_blank(zeile[i])) ++i;
    NamenStueck s;
    s.blanks = zeile.substr(blank_anfang, i - blank_anfang);
    const std::size_t anfang = i;
    while (i < zeile.size() && !ist_blank(zeile[i])) {
      const char c = zeile[i];
      // A "@" that starts the piece belongs to it; one inside ends the piece before it.
      if (c == '@' && i > anfang) break;
      ++i;
      if (c == '-' || c == '/' || c == '.') break;
    }
    s.wort = zeile.substr(anfang, i - anfang);
    stuecke.push_back(s);
  }
  return stuecke;
}

// A piece that starts a line. One longer than the whole line is broken at
// the line's end: it could not be shown whole anyway, and cut off at the
// widget's edge it would lose its end unseen.
void stueck_anfangen(std::string_view wort, std::size_t zeichen, std::string& aus, std::size_t& laenge) {
  std::size_t rest = zeichenzahl(wort);
  while (rest > zeichen) {
    const std::string teil = kuerze(wort, zeichen);
    aus += teil;
    aus += '\n';
    wort.remove_prefix(teil.size());
    rest -= zeichen;
  }
  aus += wort;
  laenge = rest;
}

void zeile_umbrechen(std::string_view zeile, std::size_t zeichen, std::string& aus) {
  std::size_t laenge = 0;  // code points on the current output line
  bool erstes = true;
  for (const NamenStueck& s : namen_stuecke(zeile)) {
    const std::size_t mit_blanks = zeichenzahl(s.blanks) + zeichenzahl(s.wort);
    if (laenge + mit_blanks <= zeichen || s.wort.empty()) {
      aus += s.blanks;
      aus += s.wort;
      laenge += mit_blanks;
    } else {
      // The blanks of the first piece stay; at a break they go.
      if (erstes) {
        aus += s.blanks;
      } else {
        aus += '\n';
      }
      stueck_anfangen(s.wort, zeichen, aus, laenge);
    }
    erstes = false;
  }
}

}  // namespace

std::string namen_umbrechen(std::string_view text, std::size_t zeichen) {
  if (zeichen == 0) return std::string(text);
  std::string aus;
  aus.reserve(text.size() + text.size() / 8);
  std::size_t anfang = 0;
  while (true) {
    const std::size_t ende = text.find('\n', anfang);
    zeile_umbrechen(text.substr(anfang, ende == std::string_view::npos ? text.size() - anfang : ende - anfang), zeichen,
                    aus);
    if (ende == std::string_view::npos) break;
    aus += '\n';
    anfang = ende + 1;
  }
  return aus;
}

}  // namespace tandrel
