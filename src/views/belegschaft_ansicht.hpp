#pragma once
// The model pool view's widgets (tab BELEGSCHAFT): counters and provider
// chips in a fixed frame, and the category sections drawn on a scrollable
// canvas. Counters and chips are kept and rewritten; the canvas keeps its
// items (see PoolLeinwand), so an update costs what changed, not the size
// of the pool.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/aussehen.hpp"
#include "ui/leer_hinweis.hpp"
#include "tk/tk_layer.hpp"
#include "views/belegschaft_leinwand.hpp"
#include "views/belegschaft_modell.hpp"

namespace tandrel {

struct ZaehlerBox {
  std::string rahmen, wert, name;  // widgets
  std::string wert_text, name_text;
};

struct ChipWidgets {
  std::string rahmen, punkt, text;  // widgets
  std::string farbe, text_text;
};

class BelegschaftAnsicht {
 public:
  BelegschaftAnsicht(tk::TkLayer& tk, const Schriften& schrift) : tk_(tk), schrift_(schrift), leer_(tk, schrift) {}
  ~BelegschaftAnsicht();
  BelegschaftAnsicht(const BelegschaftAnsicht&) = delete;
  BelegschaftAnsicht& operator=(const BelegschaftAnsicht&) = delete;

  void _build_belegschaft(const std::string& p);
  void anwenden(BelegschaftModell m);
  // Takes the cells a new model replaced, to free them off this thread;
  // unset, they are freed here.
  std::function<void(std::shared_ptr<const void>)> loslassen;
  // Marks the counters as no longer current, or current again.
  void veraltet_zeigen(bool an);
  // The line that says the pool has no model yet.
  const std::string& leer_hinweis() const { return leer_.label(); }

  std::string bel_info, bel_canvas;
  std::string leiste;         // the canvas's scrollbar
  std::string zaehler_zeile;  // counter row, made at the first update
  std::string quellen_zeile;  // provider row, made when the first provider comes
  std::vector<ZaehlerBox> zaehler;
  std::vector<ChipWidgets> chips;

  const PoolLeinwand& leinwand() const { return *leinwand_; }

 private:
  void zaehler_anwenden(const BelegschaftModell& m);
  void chips_anwenden(const std::vector<ProviderChip>& neu);
  void chip_bauen(const ProviderChip& c);
  // neu: the chips changed in number, so they are placed again even where
  // their lines stay.
  void quellen_umbrechen(bool neu);
  void umbrechen_vormerken(int breite);
  void sicht_vormerken();
  int leinwand_breite();

  tk::TkLayer& tk_;
  const Schriften& schrift_;
  std::string tab_;
  std::string quellen_titel_;                  // the caption QUELLEN
  std::vector<std::string> quellen_reihen_;    // the lines' frames while the chips take more than one
  std::vector<std::size_t> quellen_anfaenge_;  // the chips that begin those further lines
  std::unique_ptr<PoolLeinwand> leinwand_;
  std::vector<PoolSektion> sektionen_;  // the last drawn, for a new layout at another width
  tk::TimerId umbruch_timer_ = 0;
  tk::TimerId sicht_timer_ = 0;
  std::string sicht_befehl_;  // the canvas's -yscrollcommand
  LeerHinweis leer_;
  bool veraltet_ = false;
};

}  // namespace tandrel
