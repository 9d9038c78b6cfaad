#include "views/belegschaft_leinwand.hpp"

#include <algorithm>

#include "text/namen_umbruch.hpp"
#include "tk/bausteine.hpp"

namespace tandrel {

using tk::Woerter;
using tk::Wort;

namespace {

constexpr const char* RAND_ZELLE = "#2a2a30";
// Texts change with every latency the service reports; past this many
// remembered measurements, or this much remembered text, a font's
// measurements start again.
constexpr std::size_t MESS_GRENZE = 20000;
constexpr std::size_t MESS_ZEICHEN_GRENZE = 4u << 20;
// Cells within this many canvas heights above and below the visible part have
// items; a canvas not yet shown counts as this tall.
constexpr int SICHT_RAND = 1;
constexpr int MIN_SICHT = 900;

bool hat_steuerzeichen(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool nur_druckbares_ascii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

}  // namespace

PoolLeinwand::PoolLeinwand(tk::TkLayer& tk, const Schriften& schrift, const std::string& canvas)
    : tk_(tk),
      canvas_(canvas),
      w_create_("create"),
      w_text_("text"),
      w_rectangle_("rectangle"),
      w_itemconfigure_("itemconfigure"),
      w_coords_("coords"),
      w_anchor_("-anchor"),
      w_nw_("nw"),
      w_justify_("-justify"),
      w_center_("center"),
      w_font_("-font"),
      w_fill_("-fill"),
      w_opt_text_("-text"),
      w_width_("-width"),
      w_outline_("-outline"),
      schrift_kopf_(schrift.c8_fett),
      c7_{Wort(schrift.c7)},
      c8_{Wort(schrift.c8)} {
  metrik_.zeile_c7 = c7_.zeile = tk::als_zahl(tk_.rufe({"font", "metrics", schrift.c7, "-linespace"}));
  metrik_.zeile_c8 = c8_.zeile = tk::als_zahl(tk_.rufe({"font", "metrics", schrift.c8, "-linespace"}));
  metrik_.zeile_c8_fett = tk::als_zahl(tk_.rufe({"font", "metrics", schrift.c8_fett, "-linespace"}));
  // Names and latencies change with every poll, so most texts are new: in a
  // font of fixed width their width needs no call into Tk.
  for (auto [s, name] : {std::pair{&c7_, &schrift.c7}, std::pair{&c8_, &schrift.c8}}) {
    if (tk_.rufe({"font", "metrics", *name, "-fixed"}) == "1") {
      s->zeichenbreite = tk::als_zahl(tk_.rufe({"font", "measure", *name, "0"}));
    }
  }
  // Far outside the scroll region, so never seen. It needs a colour: a text
  // item without one has an empty bounding box.
  messitem_ = erzeugen({canvas_, w_create_, w_text_, -100000, -100000, w_anchor_, w_nw_, w_fill_, INK});
}

long PoolLeinwand::erzeugen(const Woerter& woerter) { return std::stol(tk_.rufe(woerter)); }

const Wort& PoolLeinwand::farbe(const std::string& name) {
  auto it = farben_.find(name);
  if (it == farben_.end()) it = farben_.emplace(name, Wort(name)).first;
  return it->second;
}

void PoolLeinwand::merken(Schrift& schrift, std::unordered_map<std::string, int>& karte, std::string text, int wert) {
  if (karte.size() >= MESS_GRENZE || schrift.zeichen + text.size() > MESS_ZEICHEN_GRENZE) {
    schrift.breiten.clear();
    schrift.zeilen.clear();
    schrift.zeichen = 0;
  }
  schrift.zeichen += text.size();
  karte.emplace(std::move(text), wert);
}

int PoolLeinwand::textbreite(Schrift& schrift, const std::string& text) {
  if (schrift.zeichenbreite > 0 && nur_druckbares_ascii(text)) {
    return schrift.zeichenbreite * static_cast<int>(std::min<std::size_t>(text.size(), 1u << 20));
  }
  auto it = schrift.breiten.find(text);
  if (it != schrift.breiten.end()) return it->second;
  const int breite = tk::als_zahl(tk_.rufe({"font", "measure", schrift.wort, text}));
  merken(schrift, schrift.breiten, text, breite);
  return breite;
}

int PoolLeinwand::zeilen_messen(Schrift& schrift, const std::string& text, int flaeche) {
  std::string schluessel = std::to_string(flaeche);
  schluessel += ':';
  schluessel += text;
  auto it = schrift.zeilen.find(schluessel);
  if (it != schrift.zeilen.end()) return it->second;
  // Tk's own wrapping (at blanks, inside over-long words, at line breaks and
  // tabs) decides; the item's height in lines is what the cell needs.
  tk_.rufe({canvas_, w_itemconfigure_, messitem_, w_font_, schrift.wort, w_opt_text_, text, w_width_, flaeche});
  std::vector<std::string> box = tk_.rufe_liste({canvas_, "bbox", messitem_});
  const int zeile = schrift.zeile;
  int zeilen = 1;
  if (box.size() == 4 && zeile > 0)
    zeilen = std::max(1, (tk::als_zahl(box[3]) - tk::als_zahl(box[1]) + zeile / 2) / zeile);
  merken(schrift, schrift.zeilen, std::move(schluessel), zeilen);
  return zeilen;
}

std::optional<int> PoolLeinwand::zeilen_gerechnet(const Schrift& schrift, const std::string& text, int flaeche) const {
  if (schrift.zeichenbreite <= 0) return std::nullopt;
  const std::size_t je_zeile = static_cast<std::size_t>(std::max(0, flaeche / schrift.zeichenbreite));
  int zeilen = 1;
  std::size_t laenge = 0;  // of the current line
  for (char c : text) {
    if (c == '\n') {
      // An empty line is left to Tk.
      if (laenge == 0) return std::nullopt;
      ++zeilen;
      laenge = 0;
    } else if (c < 0x20 || c >= 0x7f || ++laenge > je_zeile) {
      return std::nullopt;
    }
  }
  if (laenge == 0) return std::nullopt;
  return zeilen;
}

TextMass PoolLeinwand::mass(Schrift& schrift, const std::string& text, int flaeche, bool immer_umbrechen) {
  if (const std::optional<int> zeilen = zeilen_gerechnet(schrift, text, flaeche)) {
    if (*zeilen > 1 || immer_umbrechen) return {*zeilen, flaeche};
    return {1, 0};
  }
  if (!hat_steuerzeichen(text) && textbreite(schrift, text) <= flaeche) return {1, immer_umbrechen ? flaeche : 0};
  return {zeilen_messen(schrift, text, flaeche), flaeche};
}

void PoolLeinwand::text_setzen(TextItem& item, const std::string& text, const std::string& farb_name,
                               const Wort& schrift, int umbruch, int x, int y) {
  if (item.id == 0) {
    // Centred lines, as a label lays out a wrapped text.
    item.id = erzeugen({canvas_, w_create_, w_text_, x, y, w_anchor_, w_nw_, w_justify_, w_center_, w_font_, schrift,
                        w_fill_, farbe(farb_name), w_opt_text_, text, w_width_, umbruch});
    item.text = text;
    item.farbe = farb_name;
    item.umbruch = umbruch;
    item.x = x;
    item.y = y;
    return;
  }
  Woerter aenderung{canvas_, w_itemconfigure_, item.id};
  if (item.text != text) {
    aenderung.insert(aenderung.end(), {w_opt_text_, text});
    item.text = text;
  }
  if (item.farbe != farb_name) {
    aenderung.insert(aenderung.end(), {w_fill_, farbe(farb_name)});
    item.farbe = farb_name;
  }
  if (item.umbruch != umbruch) {
    aenderung.insert(aenderung.end(), {w_width_, umbruch});
    item.umbruch = umbruch;
  }
  if (aenderung.size() > 3) tk_.rufe(aenderung);
  if (item.x != x || item.y != y) {
    tk_.rufe({canvas_, w_coords_, item.id, x, y});
    item.x = x;
    item.y = y;
  }
}

void PoolLeinwand::kasten_setzen(KastenItem& item, const std::string& farb_name, const ZellenLage& lage) {
  // A rectangle's outline covers both corner pixels, so a box of b pixels ends at x + b - 1.
  const int x1 = lage.x, y1 = lage.y, x2 = lage.x + lage.breite - 1, y2 = lage.y + lage.hoehe - 1;
  if (item.id == 0) {
    item.id = erzeugen({canvas_, w_create_, w_rectangle_, x1, y1, x2, y2, w_fill_, farbe(PANEL), w_outline_,
                        farbe(farb_name), w_width_, 1});
  } else {
    if (item.farbe != farb_name) tk_.rufe({canvas_, w_itemconfigure_, item.id, w_outline_, farbe(farb_name)});
    if (item.x1 != x1 || item.y1 != y1 || item.x2 != x2 || item.y2 != y2) {
      tk_.rufe({canvas_, w_coords_, item.id, x1, y1, x2, y2});
    }
  }
  item.farbe = farb_name;
  item.x1 = x1;
  item.y1 = y1;
  item.x2 = x2;
  item.y2 = y2;
}

void PoolLeinwand::loeschen(const std::vector<long>& ids) {
  if (ids.empty()) return;
  Woerter aufruf{canvas_, "delete"};
  aufruf.reserve(ids.size() + 2);
  for (long id : ids) aufruf.emplace_back(id);
  tk_.rufe(aufruf);
}

void PoolLeinwand::zeichnen(const std::vector<PoolSektion>& sektionen, int breite) {
  breite_ = breite;
  quelle_.clear();
  quelle_farben_.clear();
  std::vector<std::size_t> groessen;
  for (const PoolSektion& s : sektionen) {
    groessen.push_back(s.zellen.size());
    for (const PoolZelle& z : s.zellen) {
      quelle_.push_back(&z);
      quelle_farben_.push_back(&s.farbe);
    }
  }

  masse_.resize(quelle_.size());
  lage_ = pool_lage(breite, metrik_, groessen,
                    [&](std::size_t i, ZellenZeile zeile, int flaeche) { return zellen_mass(i, zeile, flaeche); });
  vorige_quelle_ = quelle_;

  std::vector<long> weg;
  for (std::size_t i = sektionen.size(); i < koepfe_.size(); ++i) weg.push_back(koepfe_[i].id);
  koepfe_.resize(sektionen.size());
  for (std::size_t i = 0; i < sektionen.size(); ++i) {
    text_setzen(koepfe_[i], sektionen[i].kopf, sektionen[i].farbe, schrift_kopf_, 0, lage_.koepfe[i].x,
                lage_.koepfe[i].y);
  }
  for (std::size_t i = quelle_.size(); i < zellen_.size(); ++i) {
    if (zellen_[i].kasten.id) weg.push_back(zellen_[i].kasten.id);
    for (const TextItem& t : zellen_[i].zeilen) {
      if (t.id) weg.push_back(t.id);
    }
  }
  loeschen(weg);
  zellen_.resize(quelle_.size());

  // The scroll region first: a shorter pool moves the view, and the cells
  // to draw are those near where the view ends up.
  std::string bereich = "0 0 " + std::to_string(breite) + " " + std::to_string(lage_.hoehe);
  if (bereich != scrollbereich_) {
    tk_.rufe({canvas_, "configure", "-scrollregion", Wort::liste({0, 0, breite, lage_.hoehe})});
    scrollbereich_ = std::move(bereich);
  }
  sichtbare_nachziehen();
}

void PoolLeinwand::sichtbare_nachziehen() {
  const int oben = tk::als_zahl(tk_.rufe({canvas_, "canvasy", 0}));
  const int hoehe = std::max(MIN_SICHT, tk::als_zahl(tk_.rufe({"winfo", "height", canvas_})));
  zellen_abgleichen(oben - SICHT_RAND * hoehe, oben + (SICHT_RAND + 1) * hoehe);
}

void PoolLeinwand::zellen_abgleichen(int oben, int unten) {
  std::vector<long> weg;
  for (std::size_t i = 0; i < zellen_.size(); ++i) {
    const ZellenLage& l = lage_.zellen[i];
    if (l.y < unten && l.y + l.hoehe > oben) {
      zelle_setzen(i);
      continue;
    }
    ZellenItems& items = zellen_[i];
    if (items.kasten.id == 0) continue;
    weg.push_back(items.kasten.id);
    for (const TextItem& t : items.zeilen) weg.push_back(t.id);
    items = ZellenItems{};
  }
  loeschen(weg);
}

TextMass PoolLeinwand::zellen_mass(std::size_t i, ZellenZeile zeile, int flaeche) {
  const PoolZelle& z = *quelle_[i];
  ZellenMasse& m = masse_[i];
  // The cell that stood here last time, if its line reads the same.
  const PoolZelle* vorige = i < vorige_quelle_.size() ? vorige_quelle_[i] : nullptr;
  if (vorige && m.flaeche[zeile] == flaeche) {
    const bool gleich = zeile == PROVIDER_ZEILE ? vorige->provider_zeile == z.provider_zeile
                        : zeile == NAME_ZEILE   ? vorige->name_zeile == z.name_zeile
                                                : vorige->latenz_zeile == z.latenz_zeile;
    if (gleich) return m.mass[zeile];
  }
  switch (zeile) {
    case PROVIDER_ZEILE:
      m.mass[zeile] = mass(c7_, z.provider_zeile, flaeche, false);
      break;
    case NAME_ZEILE:
      m.mass[zeile] = name_mass(z.name_zeile, flaeche);
      break;
    case LATENZ_ZEILE:
      m.mass[zeile] = mass(c7_, z.latenz_zeile, flaeche, false);
      break;
  }
  m.flaeche[zeile] = flaeche;
  return m.mass[zeile];
}

TextMass PoolLeinwand::name_mass(const std::string& name, int flaeche) {
  // A name that fits its line is shown as it is: nothing to break.
  if (flaeche > 0 && name.find('\n') == std::string::npos && zeilen_gerechnet(c8_, name, flaeche)) return {1, flaeche};
  return mass(c8_, name_text(name, flaeche), flaeche, true);
}

std::string PoolLeinwand::name_text(const std::string& name, int flaeche) const {
  // Only in a font of fixed width do characters tell the width; elsewhere Tk wraps.
  if (c8_.zeichenbreite <= 0 || flaeche <= 0) return name;
  return namen_umbrechen(name, static_cast<std::size_t>(std::max(1, flaeche / c8_.zeichenbreite)));
}

void PoolLeinwand::zelle_setzen(std::size_t i) {
  const PoolZelle& z = *quelle_[i];
  const ZellenLage& l = lage_.zellen[i];
  ZellenItems& items = zellen_[i];
  // The box first, so that a new cell's lines lie above it.
  kasten_setzen(items.kasten, z.in_einsatz ? SIGNAL : RAND_ZELLE, l);
  text_setzen(items.zeilen[PROVIDER_ZEILE], z.provider_zeile, *quelle_farben_[i], c7_.wort, l.umbruch[PROVIDER_ZEILE],
              l.text_x, l.text_y[PROVIDER_ZEILE]);
  text_setzen(items.zeilen[NAME_ZEILE], name_text(z.name_zeile, l.umbruch[NAME_ZEILE]), BONE, c8_.wort,
              l.umbruch[NAME_ZEILE], l.text_x, l.text_y[NAME_ZEILE]);
  text_setzen(items.zeilen[LATENZ_ZEILE], z.latenz_zeile, z.in_einsatz ? SIGNAL : FAINT, c7_.wort,
              l.umbruch[LATENZ_ZEILE], l.text_x, l.text_y[LATENZ_ZEILE]);
}

}  // namespace tandrel
