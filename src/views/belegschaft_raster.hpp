#pragma once
// Where the pool's category sections go on the canvas: a header line per
// section and its cells four to a row, placed as a frame of packed labels in
// a gridded cell would be (label border and padding, cell border and
// padding, rows as tall as their tallest cell, smaller cells centred).
// Pure arithmetic on line heights, so it needs no display.

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace tandrel {

// Line heights (font metrics -linespace) of the fonts that the sections use.
struct PoolMetrik {
  int zeile_c7 = 0;       // provider and latency lines
  int zeile_c8 = 0;       // name line
  int zeile_c8_fett = 0;  // section header
};

enum ZellenZeile : int { PROVIDER_ZEILE = 0, NAME_ZEILE = 1, LATENZ_ZEILE = 2 };

// How one text lays out: its number of lines and the wrap width that its
// item gets (0: no wrapping).
struct TextMass {
  int zeilen = 1;
  int umbruch = 0;
};

// The text of line `zeile` of cell `zelle` (counted over all sections), laid
// out in at most `flaeche` pixels.
using ZellenMesser = std::function<TextMass(std::size_t zelle, ZellenZeile zeile, int flaeche)>;

struct KopfLage {
  int x = 0, y = 0;  // top left of the header text
};

struct ZellenLage {
  int x = 0, y = 0, breite = 0, hoehe = 0;  // the cell's box, its 1-pixel border included
  int text_x = 0;
  std::array<int, 3> text_y{};   // top of each line's text
  std::array<int, 3> umbruch{};  // wrap width of each line's item
};

struct PoolLage {
  std::vector<KopfLage> koepfe;    // one per section
  std::vector<ZellenLage> zellen;  // all sections' cells, in order
  int hoehe = 0;                   // bottom of the last row
};

inline constexpr int POOL_SPALTEN = 4;
// Names wrap at this width, or earlier when the cell is narrower.
inline constexpr int NAME_UMBRUCH = 180;

// sektionen holds the number of cells of each section; breite is the canvas width.
PoolLage pool_lage(int breite, const PoolMetrik& metrik, const std::vector<std::size_t>& sektionen,
                   const ZellenMesser& mass);

}  // namespace tandrel
