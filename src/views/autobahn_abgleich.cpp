#include "views/autobahn_abgleich.hpp"

#include <algorithm>
#include <string_view>

#include "text/utf8.hpp"

namespace tandrel {
namespace {

// Past this many replacements for every hundred runs of the new text, one
// insert of the whole text is quicker than the widget's many small edits.
constexpr std::size_t ERSETZUNGEN_JE_100_STUECKE = 90;

bool ist_folgebyte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Advances a place over a text as the widget counts it: lines at '\n',
// characters by their first byte, those beyond U+FFFF as astral_breite.
void stelle_weiter(TextStelle& stelle, std::string_view text, int astral_breite) {
  const std::size_t umbruch = text.rfind('\n');
  if (umbruch != std::string_view::npos) {
    stelle.zeile += static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(umbruch) + 1, '\n'));
    stelle.zeichen = 0;
    text.remove_prefix(umbruch + 1);
  }
  long zeichen = 0;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (!ist_folgebyte(c)) zeichen += b >= 0xF0 ? astral_breite : 1;
  }
  stelle.zeichen += zeichen;
}

// The bytes at the beginning and end that both texts share, each ending
// between two characters of both.
std::pair<std::size_t, std::size_t> gleicher_rand(std::string_view a, std::string_view b) {
  const std::size_t kurz = std::min(a.size(), b.size());
  std::size_t vorn = 0;
  while (vorn < kurz && a[vorn] == b[vorn]) ++vorn;
  while (vorn > 0 && ((vorn < a.size() && ist_folgebyte(a[vorn])) || (vorn < b.size() && ist_folgebyte(b[vorn]))))
    --vorn;
  std::size_t hinten = 0;
  while (hinten < kurz - vorn && a[a.size() - 1 - hinten] == b[b.size() - 1 - hinten]) ++hinten;
  while (hinten > 0 && (ist_folgebyte(a[a.size() - hinten]) || ist_folgebyte(b[b.size() - hinten]))) --hinten;
  return {vorn, hinten};
}

}  // namespace

std::optional<std::vector<TextErsetzung>> text_abgleich(const std::vector<TextStueck>& alt,
                                                        const std::vector<TextStueck>& neu, int astral_breite) {
  for (const auto* liste : {&alt, &neu}) {
    for (const TextStueck& s : *liste) {
      if (!ist_gueltiges_utf8(s.text)) return std::nullopt;
    }
  }
  const std::size_t kurz = std::min(alt.size(), neu.size());
  std::size_t vorn = 0;
  while (vorn < kurz && alt[vorn] == neu[vorn]) ++vorn;
  std::size_t hinten = 0;
  while (hinten < kurz - vorn && alt[alt.size() - 1 - hinten] == neu[neu.size() - 1 - hinten]) ++hinten;
  const std::size_t alt_ende = alt.size() - hinten, neu_ende = neu.size() - hinten;
  const std::size_t paare = std::min(alt_ende, neu_ende) - vorn;

  // Where each old run in between begins, and where the last of them ends.
  std::vector<TextStelle> anfang;
  anfang.reserve(alt_ende - vorn + 1);
  TextStelle stelle;
  for (std::size_t i = 0; i < alt_ende; ++i) {
    if (i >= vorn) anfang.push_back(stelle);
    stelle_weiter(stelle, alt[i].text, astral_breite);
  }
  anfang.push_back(stelle);
  const auto anfang_von = [&](std::size_t i) { return anfang[i - vorn]; };

  std::vector<TextErsetzung> ersetzungen;
  for (std::size_t i = vorn; i < vorn + paare; ++i) {
    const TextStueck& a = alt[i];
    const TextStueck& n = neu[i];
    if (a == n) continue;
    if (a.tag != n.tag) {
      ersetzungen.push_back({anfang_von(i), anfang_von(i + 1), {n}});
      continue;
    }
    const auto [gleich_vorn, gleich_hinten] = gleicher_rand(a.text, n.text);
    TextErsetzung e;
    e.von = anfang_von(i);
    stelle_weiter(e.von, std::string_view(a.text).substr(0, gleich_vorn), astral_breite);
    e.bis = e.von;
    stelle_weiter(e.bis, std::string_view(a.text).substr(gleich_vorn, a.text.size() - gleich_hinten - gleich_vorn),
                  astral_breite);
    e.neu.push_back({n.text.substr(gleich_vorn, n.text.size() - gleich_hinten - gleich_vorn), n.tag});
    ersetzungen.push_back(std::move(e));
  }
  if (alt_ende > vorn + paare) {
    ersetzungen.push_back({anfang_von(vorn + paare), anfang_von(alt_ende), {}});
  } else if (neu_ende > vorn + paare) {
    TextErsetzung e{anfang_von(vorn + paare), anfang_von(vorn + paare), {}};
    e.neu.assign(neu.begin() + static_cast<long>(vorn + paare), neu.begin() + static_cast<long>(neu_ende));
    ersetzungen.push_back(std::move(e));
  }

  std::size_t neue_bytes = 0, alle_bytes = 0;
  for (const TextErsetzung& e : ersetzungen) {
    for (const TextStueck& s : e.neu) neue_bytes += s.text.size();
  }
  for (const TextStueck& s : neu) alle_bytes += s.text.size();
  if (2 * neue_bytes > alle_bytes + 4096) return std::nullopt;
  if (ersetzungen.size() > 16 && 100 * ersetzungen.size() > ERSETZUNGEN_JE_100_STUECKE * neu.size())
    return std::nullopt;
  std::reverse(ersetzungen.begin(), ersetzungen.end());
  return ersetzungen;
}

}  // namespace tandrel
