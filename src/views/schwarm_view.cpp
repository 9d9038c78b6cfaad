#include "views/schwarm_view.hpp"

#include <algorithm>

#include "gemeinsam/dokument.hpp"
#include "tk/bausteine.hpp"

namespace tandrel {

using tk::label;
using tk::paar;
using tk::rahmen;

SchwarmAnsicht::SchwarmAnsicht(tk::TkLayer& tk, const Schriften& schrift, std::string status_zeile)
    : tk_(tk), schrift_(schrift), status_(std::move(status_zeile)), setzer_(tk) {}

void SchwarmAnsicht::_build_schwarm(const std::string& p) {
  const Schriften& s = schrift_;
  mission = label(tk_, p, "", s.MONO, PANEL, BONE, {"-fill", "x", "-padx", 16, "-pady", 2},
                  {"-anchor", "w", "-justify", "left", "-wraplength", 1150, "-padx", 12, "-pady", 8});
  strateg = label(tk_, p, "", s.MONO, INK, BLUE, {"-fill", "x", "-padx", 18, "-pady", paar(2, 6)},
                  {"-anchor", "w", "-justify", "left", "-wraplength", 1150});
  tk::umbruch_an_breite(tk_, mission, 1150);
  tk::umbruch_an_breite(tk_, strateg, 1150);
  grid = rahmen(tk_, p, INK, {"-fill", "both", "-expand", 1, "-padx", 14});

  const std::string box = rahmen(tk_, p, PANEL2, {"-fill", "x", "-padx", 16, "-pady", 4},
                                 {"-highlightthickness", 1, "-highlightbackground", SIGNAL, "-highlightcolor", SIGNAL});
  const std::string kopf = rahmen(tk_, box, PANEL2, {"-fill", "x", "-padx", 8, "-pady", paar(4, 0)});
  synth_head = label(tk_, kopf, "★ DAS WERK", s.c9_fett, PANEL2, SIGNAL, {"-side", "left"});
  const std::string kopieren = tk::knopf(tk_, kopf, "kopieren", s.c8, PANEL2, FAINT,
                                         {"-activebackground", PANEL2, "-activeforeground", BONE},
                                         [this] { _werk_kopieren(); });
  tk_.pack(kopieren, {"-side", "right"});
  synth = tk_.widget("text", box, {"-height", 6, "-wrap", "word", "-borderwidth", 0, "-font", s.MONO,
                                   "-background", PANEL2, "-foreground", BONE, "-state", "disabled"});
  tk_.pack(synth, {"-fill", "x", "-padx", 6, "-pady", 4});

  timing = label(tk_, p, "", s.c8, INK, FAINT, {"-pady", 2});
  label(tk_, p, "LIVE-LOG", s.c8_fett, INK, DIM, {"-anchor", "w", "-padx", 18});
  const std::string log_rahmen = rahmen(tk_, p, INK, {"-fill", "x", "-padx", 16, "-pady", paar(0, 10)});
  log = tk_.widget("text", log_rahmen, {"-height", 8, "-wrap", "word", "-borderwidth", 0, "-font", s.c8,
                                        "-background", "#0b0b0e", "-foreground", "#cfcabf", "-state", "disabled"});
  tk_.pack(log, {"-side", "left", "-fill", "both", "-expand", 1});
  const std::string leiste = tk_.widget("ttk::scrollbar", log_rahmen, {"-orient", "vertical", "-command",
                                                                        tk::Wort::liste({log, "yview"})});
  tk_.pack(leiste, {"-side", "right", "-fill", "y"});
  tk_.konfiguriere(log, {"-yscrollcommand", tk::Wort::liste({leiste, "set"})});
}

void SchwarmAnsicht::_baue_karten(std::size_t n) {
  if (!weitere.empty()) {
    tk_.rufe({"destroy", weitere});
    weitere.clear();
  }
  for (std::size_t i = 0; i < cards.size(); ++i) {
    setzer_.vergessen(cards[i].txt);
    tk_.rufe({"destroy", cards[i].col});
    // A removed card's column must no longer take space.
    tk_.rufe({"grid", "columnconfigure", grid, static_cast<int>(i), "-weight", 0, "-uniform", ""});
  }
  cards.clear();
  const Schriften& s = schrift_;
  for (std::size_t i = 0; i < std::clamp<std::size_t>(n, 1, MACHER_KARTEN); ++i) {
    const std::string farbe = MACHER_FARBEN[i % std::size(MACHER_FARBEN)];
    Karte k;
    k.col = tk_.widget("frame", grid, {"-background", PANEL, "-highlightthickness", 1, "-highlightbackground", farbe,
                                       "-highlightcolor", farbe});
    tk_.rufe({"grid", k.col, "-row", 0, "-column", static_cast<int>(i), "-sticky", "nsew", "-padx", 3, "-pady", 2});
    tk_.rufe({"grid", "columnconfigure", grid, static_cast<int>(i), "-weight", 1, "-uniform", "m"});
    label(tk_, k.col, "MACHER " + std::to_string(i + 1), s.c9_fett, PANEL, farbe,
          {"-anchor", "w", "-padx", 6, "-pady", paar(4, 0)});
    k.city = label(tk_, k.col, "—", s.c8, PANEL, DIM, {"-anchor", "w", "-fill", "x", "-padx", 6},
                   {"-anchor", "w", "-justify", "left", "-wraplength", 190});
    // Both lines wrap inside the card, however narrow the window makes it.
    tk::umbruch_an_breite(tk_, k.city, 190);
    k.sf = label(tk_, k.col, "", s.c8, PANEL, ALARM, {"-anchor", "w", "-fill", "x", "-padx", 6},
                 {"-anchor", "w", "-justify", "left", "-wraplength", 190});
    tk::umbruch_an_breite(tk_, k.sf, 190);
    k.txt = tk_.widget("text", k.col, {"-height", 14, "-width", 24, "-wrap", "word", "-borderwidth", 0, "-font", s.c8,
                                       "-background", INK, "-foreground", BONE, "-state", "disabled"});
    tk_.pack(k.txt, {"-fill", "both", "-expand", 1, "-padx", 4, "-pady", 4});
    cards.push_back(std::move(k));
  }
}

void SchwarmAnsicht::anwenden(SchwarmModell m) {
  tk_.konfiguriere(status_, {"-text", m.status_text, "-foreground", m.status_farbe});
  tk_.konfiguriere(mission, {"-text", m.mission});
  tk_.konfiguriere(strateg, {"-text", m.strateg});

  // Compared with the number of cards wanted (at least the placeholder), so the
  // first update builds the placeholder and later ones keep it.
  if (m.karten.size() != cards.size()) _baue_karten(m.macher_anzahl);
  for (std::size_t i = 0; i < cards.size() && i < m.karten.size(); ++i) {
    tk_.konfiguriere(cards[i].city, {"-text", m.karten[i].city_zeile});
    tk_.konfiguriere(cards[i].sf, {"-text", m.karten[i].safety_zeile});
    setzer_._set(cards[i].txt, m.karten[i].text);
  }
  weitere_zeigen(m.weitere_macher);

  tk_.konfiguriere(synth_head, {"-text", m.synth_head});
  setzer_._set(synth, m.synth_text);
  werk_ = std::move(m.werk);
  if (m.timing) tk_.konfiguriere(timing, {"-text", *m.timing});
  setzer_._set(log, m.log);
  tk_.rufe({log, "see", "end"});
}

void SchwarmAnsicht::weitere_zeigen(const std::optional<std::string>& text) {
  if (!text) {
    if (!weitere.empty()) tk_.rufe({"destroy", weitere});
    weitere.clear();
    return;
  }
  if (weitere.empty()) {
    // In the column after the last card, taking only the space its text needs.
    weitere = tk_.widget("label", grid, {"-text", *text, "-font", schrift_.c8, "-background", INK, "-foreground", DIM});
    tk_.rufe({"grid", weitere, "-row", 0, "-column", static_cast<int>(cards.size()), "-sticky", "nw", "-padx", 6,
              "-pady", paar(6, 0)});
    return;
  }
  tk_.konfiguriere(weitere, {"-text", *text});
}

// Copies the whole result, also the part that the result widget does not show.
void SchwarmAnsicht::_werk_kopieren() {
  const std::string text = ohne_rand(werk_);
  if (text.empty() || text == WARTET_AUF_MACHER) return;
  tk_.rufe({"clipboard", "clear"});
  tk_.rufe({"clipboard", "append", "--", text});
}

}  // namespace tandrel
