#pragma once
// The pool's category sections as canvas items: per section a header text,
// per model a bordered box with three text lines. Drawing on the canvas
// instead of a frame of cell widgets keeps a pool of thousands of models
// quick, and keeps it right past X11's 16-bit window coordinates, which
// misplace the cells of a frame taller than 32,767 pixels.
//
// Items are kept between drawings together with the values last given to
// them: a drawing changes only the options that differ, moves only items
// whose place changed, and creates or deletes only the surplus. Only the
// cells near the visible part of the canvas have items: a pool of tens of
// thousands of models costs the layout and a few screens of items, and
// scrolling draws the cells that come into view.

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"
#include "views/belegschaft_modell.hpp"
#include "views/belegschaft_raster.hpp"

namespace tandrel {

struct TextItem {
  long id = 0;
  std::string text, farbe;
  int umbruch = 0;
  int x = 0, y = 0;
};

struct KastenItem {
  long id = 0;
  std::string farbe;  // the border's colour
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct ZellenItems {
  KastenItem kasten;
  std::array<TextItem, 3> zeilen;  // provider, name, latency
};

class PoolLeinwand {
 public:
  PoolLeinwand(tk::TkLayer& tk, const Schriften& schrift, const std::string& canvas);

  // Draws the sections for a canvas of the given width and sets the scroll
  // region to the drawn height.
  // The sections must stay unchanged until the next drawing has returned:
  // scrolling draws newly visible cells from them, and the next drawing
  // takes the measurements of a cell at the same place with the same texts.
  void zeichnen(const std::vector<PoolSektion>& sektionen, int breite);
  // Gives items to the cells that have come near the visible part (after a
  // scroll or a change of the canvas's height) and takes them from those far
  // from it.
  void sichtbare_nachziehen();
  // The width of the last drawing; 0 before the first.
  int breite() const { return breite_; }

  const std::vector<TextItem>& koepfe() const { return koepfe_; }
  // One entry per cell; a cell far from the visible part has no items (id 0).
  const std::vector<ZellenItems>& zellen() const { return zellen_; }
  const PoolMetrik& metrik() const { return metrik_; }

 private:
  // A font with what has been measured in it.
  struct Schrift {
    tk::Wort wort;
    int zeile = 0;  // line height
    // In a font of fixed width, a text of printable ASCII is as wide as its
    // characters together: Tk lays them out without kerning. 0 otherwise.
    int zeichenbreite = 0;
    std::unordered_map<std::string, int> breiten{};  // text -> pixels
    std::unordered_map<std::string, int> zeilen{};   // wrap width and text -> lines
    std::size_t zeichen = 0;                         // bytes of text held by both maps
  };

  // How a cell's lines laid out at the last drawing, and in what widths.
  struct ZellenMasse {
    std::array<TextMass, 3> mass{};
    std::array<int, 3> flaeche{-1, -1, -1};
  };

  TextMass mass(Schrift& schrift, const std::string& text, int flaeche, bool immer_umbrechen);
  // How a name laid out for a cell whose name line is `flaeche` pixels wide.
  TextMass name_mass(const std::string& name, int flaeche);
  // In a font of fixed width, a text of lines of printable ASCII that each fit
  // lays out in as many lines, as Tk wraps none of them further.
  std::optional<int> zeilen_gerechnet(const Schrift& schrift, const std::string& text, int flaeche) const;
  TextMass zellen_mass(std::size_t i, ZellenZeile zeile, int flaeche);
  int textbreite(Schrift& schrift, const std::string& text);
  int zeilen_messen(Schrift& schrift, const std::string& text, int flaeche);
  static void merken(Schrift& schrift, std::unordered_map<std::string, int>& karte, std::string text, int wert);

  void text_setzen(TextItem& item, const std::string& text, const std::string& farbe, const tk::Wort& schrift,
                   int umbruch, int x, int y);
  void kasten_setzen(KastenItem& item, const std::string& farbe, const ZellenLage& lage);
  long erzeugen(const tk::Woerter& woerter);
  const tk::Wort& farbe(const std::string& name);
  void loeschen(const std::vector<long>& ids);
  void zelle_setzen(std::size_t i);
  // A model's name broken into lines of the cell's width only where a name may
  // break (namen_umbrechen); Tk's own wrapping would cut it inside a word.
  std::string name_text(const std::string& name, int flaeche) const;
  // Creates or updates the items of the cells within [oben, unten) and
  // deletes those of the others.
  void zellen_abgleichen(int oben, int unten);

  tk::TkLayer& tk_;
  tk::Wort canvas_;
  // Words that every call repeats, made once: each new word would convert its text again.
  tk::Wort w_create_, w_text_, w_rectangle_, w_itemconfigure_, w_coords_, w_anchor_, w_nw_, w_justify_, w_center_,
      w_font_, w_fill_, w_opt_text_, w_width_, w_outline_;
  tk::Wort schrift_kopf_;
  Schrift c7_, c8_;
  std::unordered_map<std::string, tk::Wort> farben_;
  PoolMetrik metrik_;
  long messitem_ = 0;  // an invisible text item outside the scroll region, for wrapped line counts
  int breite_ = 0;
  std::string scrollbereich_;
  std::vector<TextItem> koepfe_;
  std::vector<ZellenItems> zellen_;
  // The last drawing's cells (pointing into the caller's sections), their
  // section colours and their places.
  std::vector<const PoolZelle*> quelle_;
  // Per cell of the last drawing: a cell of the next one at the same place
  // with the same texts lays out as it did, with no measuring.
  std::vector<const PoolZelle*> vorige_quelle_;
  std::vector<ZellenMasse> masse_;
  std::vector<const std::string*> quelle_farben_;
  PoolLage lage_;
};

}  // namespace tandrel
