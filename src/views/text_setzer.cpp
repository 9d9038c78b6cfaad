#include "views/text_setzer.hpp"

#include <algorithm>

namespace tandrel {
namespace {

// Where the new text continues the old one: the old text from the start of
// one of its lines (its first: nothing dropped) up to its end is the new
// text's beginning. Then only the lines before that go and only the rest of
// the new text is added, and everything in between, the selection on it
// included, stays as it is. Gives the number of lines dropped.
std::optional<std::size_t> setzer_fortsetzung(const std::string& alt, const std::string& neu) {
  if (neu.empty()) return std::nullopt;
  // A line start is tried in full only where its line is the new text's
  // first. Many equal lines could still make each such try compare nearly
  // the whole text: past a few passes over both the widget is written anew.
  const std::size_t erste = std::min(neu.find('\n'), neu.size() - 1) + 1;
  std::size_t vorrat = 4 * (alt.size() + neu.size()) + 4096;
  std::size_t zeilen = 0;
  for (std::size_t anfang = 0; anfang < alt.size(); ++zeilen) {
    const std::size_t rest = alt.size() - anfang;
    const std::size_t kopf = std::min(rest, erste);
    if (rest <= neu.size() && neu.compare(0, kopf, alt, anfang, kopf) == 0) {
      if (rest > vorrat) break;
      vorrat -= rest;
      if (neu.compare(0, rest, alt, anfang, rest) == 0) return zeilen;
    }
    const std::size_t ende = alt.find('\n', anfang);
    if (ende == std::string::npos) break;
    anfang = ende + 1;
  }
  return std::nullopt;
}

}  // namespace

bool TextSetzer::_set(const std::string& widget, const std::string& text) {
  auto it = _last_text.find(widget);
  if (it != _last_text.end() && it->second == text) return false;
  const std::optional<std::size_t> weg =
      it != _last_text.end() && !it->second.empty() ? setzer_fortsetzung(it->second, text) : std::nullopt;
  tk_.konfiguriere(widget, {"-state", "normal"});
  if (weg) {
    const std::size_t weg_zeilen = weg.value_or(0);
    std::size_t behalten = it->second.size();
    if (weg_zeilen > 0) {
      tk_.rufe({widget, "delete", "1.0", std::to_string(weg_zeilen + 1) + ".0"});
      std::size_t anfang = 0;
      for (std::size_t i = 0; i < weg_zeilen; ++i) anfang = it->second.find('\n', anfang) + 1;
      behalten -= anfang;
    }
    // With an empty tag list: the added text joins no tag, not even a selection that reached the end.
    if (behalten < text.size()) tk_.rufe({widget, "insert", "end", text.substr(behalten), ""});
  } else {
    tk_.rufe({widget, "delete", "1.0", "end"});
    tk_.rufe({widget, "insert", "end", text});
  }
  tk_.konfiguriere(widget, {"-state", "disabled"});
  _last_text[widget] = text;
  return true;
}

}  // namespace tandrel
