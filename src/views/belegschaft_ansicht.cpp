#include "views/belegschaft_ansicht.hpp"

#include <utility>

#include "tk/bausteine.hpp"

namespace tandrel {

using tk::Ereignis;
using tk::Folge;
using tk::label;
using tk::paar;
using tk::rahmen;
using tk::Wort;

namespace {

constexpr const char* RAND_BOX = "#2a2a35";
constexpr int POOL_RAND = 16;  // the pool frame's padx
constexpr int QUELLEN_ABSTAND = 7;  // between the caption QUELLEN and the first chip
// A chip's width beyond its two labels: their padding (5+2, 0+6), its 1 px
// edge on both sides and the 4 px to the next chip.
constexpr int CHIP_RAND = 7 + 6 + 2 + 4;

// Each view's own command name, as a test may make several in one interpreter.
std::string neuer_sicht_befehl() {
  static unsigned long naechster = 0;
  return "::tandrel_pool_sicht_" + std::to_string(++naechster);
}

tk::Woerter rand_1px(const char* farbe) {
  return {"-highlightthickness", 1, "-highlightbackground", farbe, "-highlightcolor", farbe};
}

}  // namespace

BelegschaftAnsicht::~BelegschaftAnsicht() {
  if (umbruch_timer_) tk_.abbrechen(umbruch_timer_);
  if (sicht_timer_) tk_.abbrechen(sicht_timer_);
  if (!sicht_befehl_.empty()) tk_.befehl_loeschen(sicht_befehl_);
}

void BelegschaftAnsicht::_build_belegschaft(const std::string& p) {
  const Schriften& s = schrift_;
  tab_ = p;
  leer_.bauen(p);
  bel_info = rahmen(tk_, p, INK, {"-fill", "x", "-padx", 16, "-pady", paar(10, 4)});
  label(tk_, p, "MODELL-POOL", s.c8_fett, INK, DIM, {"-anchor", "w", "-padx", 18, "-pady", paar(4, 2)});
  const std::string pool =
      rahmen(tk_, p, INK, {"-fill", "both", "-expand", 1, "-padx", POOL_RAND, "-pady", paar(0, 10)});
  bel_canvas = tk_.widget("canvas", pool, {"-borderwidth", 0, "-highlightthickness", 0, "-background", INK});
  leiste = tk_.widget("ttk::scrollbar", pool, {"-orient", "vertical", "-command", Wort::liste({bel_canvas, "yview"})});
  // Every change of the view (scrolling by bar, wheel or keys, a new height)
  // reaches the scroll command: it moves the bar and draws what came into view.
  sicht_befehl_ = neuer_sicht_befehl();
  tk_.befehl_anlegen(sicht_befehl_, [this](const tk::Argumente& a) {
    tk::Woerter aufruf{leiste, "set"};
    aufruf.insert(aufruf.end(), a.begin(), a.end());
    tk_.rufe(aufruf);
    sicht_vormerken();
    return Wort("");
  });
  tk_.konfiguriere(bel_canvas, {"-yscrollcommand", sicht_befehl_});
  // The bar first: a narrow window narrows the canvas, not the bar.
  tk_.pack(leiste, {"-side", "right", "-fill", "y"});
  tk_.pack(bel_canvas, {"-side", "left", "-fill", "both", "-expand", 1});
  leinwand_ = std::make_unique<PoolLeinwand>(tk_, s, bel_canvas);

  // The cells follow the canvas's width; a burst of size changes (a window
  // being dragged wider) gives one new layout.
  tk_.binde(bel_canvas, "<Configure>", [this](const Ereignis& e) {
    umbrechen_vormerken(e.breite);
    return Folge::weiter;
  });

  tk::rad_binden(tk_, {bel_canvas, leiste}, bel_canvas);
  tk_.binde(bel_info, "<Configure>", [this](const Ereignis&) {
    quellen_umbrechen(false);
    return Folge::weiter;
  });
  leer_.zeigen(LEER_BELEGSCHAFT);
}

void BelegschaftAnsicht::veraltet_zeigen(bool an) {
  // Every good pass brings the same state again; recolouring the texts would
  // make Tk lay out and redraw them for nothing.
  if (an == veraltet_) return;
  veraltet_ = an;
  for (const ZaehlerBox& box : zaehler) tk_.konfiguriere(box.wert, {"-foreground", an ? DIM : SIGNAL});
}

// The chips wrap into further lines where the row is narrower than they are
// together, so none is cut off at its right edge. While they fit, they stand
// in the row itself; else each line is a frame of the row, the later ones
// indented to the first chip.
void BelegschaftAnsicht::quellen_umbrechen(bool neu) {
  if (quellen_zeile.empty()) return;
  const int breite = tk::als_zahl(tk_.rufe({"winfo", "width", bel_info}));
  const auto req = [this](const std::string& w) { return tk::als_zahl(tk_.rufe({"winfo", "reqwidth", w})); };
  const int einzug = req(quellen_titel_) + QUELLEN_ABSTAND;
  std::vector<std::size_t> anfaenge;  // the chips that begin a further line
  int x = einzug;
  for (std::size_t i = 0; i < chips.size(); ++i) {
    // A new chip's frame asks for its size only when idle; its labels know theirs already.
    const int w = req(chips[i].punkt) + req(chips[i].text) + CHIP_RAND;
    if (breite > 1 && x + w > breite && x > einzug) {
      anfaenge.push_back(i);
      x = einzug;
    }
    x += w;
  }
  if (!neu && anfaenge == quellen_anfaenge_) return;
  quellen_anfaenge_ = anfaenge;

  tk::Woerter weg{"pack", "forget", quellen_titel_};
  for (const ChipWidgets& c : chips) weg.emplace_back(c.rahmen);
  tk_.rufe(weg);
  const std::size_t reihen = anfaenge.empty() ? 0 : anfaenge.size() + 1;
  while (quellen_reihen_.size() > reihen) {
    tk_.rufe({"destroy", quellen_reihen_.back()});
    quellen_reihen_.pop_back();
  }
  while (quellen_reihen_.size() < reihen) {
    quellen_reihen_.push_back(rahmen(tk_, quellen_zeile, INK, {"-fill", "x"}));
  }
  const auto reihe = [&](std::size_t r) { return reihen == 0 ? quellen_zeile : quellen_reihen_[r]; };
  tk_.pack(quellen_titel_, {"-in", reihe(0), "-side", "left", "-padx", paar(0, QUELLEN_ABSTAND)});
  std::size_t r = 0;
  for (std::size_t i = 0; i < chips.size(); ++i) {
    const bool anfang = r < anfaenge.size() && anfaenge[r] == i;
    if (anfang) ++r;
    tk_.pack(chips[i].rahmen, {"-in", reihe(r), "-side", "left", "-padx", paar(anfang ? einzug : 0, 4)});
    // Above the line's frame, which was made after it.
    if (reihen > 0) tk_.rufe({"raise", chips[i].rahmen});
  }
  if (reihen > 0) tk_.rufe({"raise", quellen_titel_});
}

void BelegschaftAnsicht::umbrechen_vormerken(int breite) {
  if (umbruch_timer_ || breite == leinwand_->breite()) return;
  umbruch_timer_ = tk_.nach(std::chrono::milliseconds(0), [this] {
    umbruch_timer_ = 0;
    const int b = leinwand_breite();
    if (b != leinwand_->breite()) leinwand_->zeichnen(sektionen_, b);
  });
}

// After the event that moved the view, not inside the canvas's own redisplay.
void BelegschaftAnsicht::sicht_vormerken() {
  if (sicht_timer_) return;
  sicht_timer_ = tk_.nach(std::chrono::milliseconds(0), [this] {
    sicht_timer_ = 0;
    leinwand_->sichtbare_nachziehen();
  });
}

int BelegschaftAnsicht::leinwand_breite() {
  if (tk_.rufe({"winfo", "ismapped", bel_canvas}) == "1") return tk::als_zahl(tk_.rufe({"winfo", "width", bel_canvas}));
  // While another tab is shown, the tab area's width tells the width the
  // canvas will get, so showing the tab needs no new layout.
  const std::string bereich = tk_.rufe({"winfo", "parent", tab_});
  int breite = tk::als_zahl(tk_.rufe({"winfo", "width", bereich})) - 2 * POOL_RAND -
               tk::als_zahl(tk_.rufe({"winfo", "reqwidth", leiste}));
  if (breite < 2 * POOL_RAND) breite = tk::als_zahl(tk_.rufe({"winfo", "reqwidth", bel_canvas}));
  return breite;
}

void BelegschaftAnsicht::anwenden(BelegschaftModell m) {
  leer_.zeigen(m.leer_text);
  zaehler_anwenden(m);
  chips_anwenden(m.chips);
  // The canvas points into the old cells until it has drawn the new ones.
  std::vector<PoolSektion> alt = std::exchange(sektionen_, std::move(m.sektionen));
  leinwand_->zeichnen(sektionen_, leinwand_breite());
  if (loslassen && !alt.empty()) loslassen(std::make_shared<const std::vector<PoolSektion>>(std::move(alt)));
}

void BelegschaftAnsicht::zaehler_anwenden(const BelegschaftModell& m) {
  const Schriften& s = schrift_;
  if (zaehler_zeile.empty()) {
    zaehler_zeile = rahmen(tk_, bel_info, INK, {"-fill", "x"});
    for (const Zaehler& z : m.zaehler) {
      ZaehlerBox box;
      box.rahmen = rahmen(tk_, zaehler_zeile, PANEL, {"-side", "left", "-padx", paar(0, 6), "-ipadx", 10, "-ipady", 4},
                          rand_1px(RAND_BOX));
      box.wert = label(tk_, box.rahmen, z.wert, s.c14_fett, PANEL, veraltet_ ? DIM : SIGNAL, {});
      box.name = label(tk_, box.rahmen, z.name, s.c6, PANEL, FAINT, {});
      box.wert_text = z.wert;
      box.name_text = z.name;
      zaehler.push_back(std::move(box));
    }
    return;
  }
  for (std::size_t i = 0; i < zaehler.size() && i < m.zaehler.size(); ++i) {
    ZaehlerBox& box = zaehler[i];
    if (box.wert_text != m.zaehler[i].wert) {
      tk_.konfiguriere(box.wert, {"-text", m.zaehler[i].wert});
      box.wert_text = m.zaehler[i].wert;
    }
    if (box.name_text != m.zaehler[i].name) {
      tk_.konfiguriere(box.name, {"-text", m.zaehler[i].name});
      box.name_text = m.zaehler[i].name;
    }
  }
}

void BelegschaftAnsicht::chip_bauen(const ProviderChip& c) {
  const Schriften& s = schrift_;
  ChipWidgets w;
  w.rahmen = rahmen(tk_, quellen_zeile, PANEL, {"-side", "left", "-padx", paar(0, 4)}, rand_1px(RAND_BOX));
  w.punkt = label(tk_, w.rahmen, "●", s.c7, PANEL, c.farbe, {"-side", "left", "-padx", paar(5, 2)});
  w.text = label(tk_, w.rahmen, c.text, s.c8, PANEL, BONE, {"-side", "left", "-padx", paar(0, 6), "-pady", 2});
  w.farbe = c.farbe;
  w.text_text = c.text;
  chips.push_back(std::move(w));
}

void BelegschaftAnsicht::chips_anwenden(const std::vector<ProviderChip>& neu) {
  if (quellen_zeile.empty()) {
    if (neu.empty()) return;
    quellen_zeile = tk_.widget("frame", bel_info, {"-background", INK});
    quellen_titel_ = label(tk_, quellen_zeile, "QUELLEN", schrift_.c7_fett, INK, DIM,
                           {"-side", "left", "-padx", paar(0, QUELLEN_ABSTAND)});
  }

  // Chips keep their place in the row: the first n are rewritten, the rest
  // are added or removed at the end.
  for (std::size_t i = 0; i < chips.size() && i < neu.size(); ++i) {
    ChipWidgets& w = chips[i];
    if (w.farbe != neu[i].farbe) {
      tk_.konfiguriere(w.punkt, {"-foreground", neu[i].farbe});
      w.farbe = neu[i].farbe;
    }
    if (w.text_text != neu[i].text) {
      tk_.konfiguriere(w.text, {"-text", neu[i].text});
      w.text_text = neu[i].text;
    }
  }
  if (chips.size() > neu.size()) {
    tk::Woerter weg{"destroy"};
    for (std::size_t i = neu.size(); i < chips.size(); ++i) weg.emplace_back(chips[i].rahmen);
    tk_.rufe(weg);
    chips.resize(neu.size());
  }
  const bool andere_zahl = chips.size() != neu.size();
  for (std::size_t i = chips.size(); i < neu.size(); ++i) chip_bauen(neu[i]);
  quellen_umbrechen(andere_zahl);

  const bool gezeigt = tk_.rufe({"winfo", "manager", quellen_zeile}) == "pack";
  if (neu.empty() && gezeigt) {
    tk_.rufe({"pack", "forget", quellen_zeile});
  } else if (!neu.empty() && !gezeigt) {
    tk_.pack(quellen_zeile, {"-fill", "x", "-pady", paar(8, 0), "-after", zaehler_zeile});
  }
}

}  // namespace tandrel
