#pragma once
// The program's icon: four squares on the sidebar's background. The window
// carries it at 32 pixels; the desktop's icon theme gets the same drawing,
// enlarged, as PNG files and as an SVG (made by tools/icon).

#include <string>

#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"

namespace tandrel {

inline constexpr int ICON_GROESSE = 32;

// A square given by its centre and half-size; it covers x-r .. x+r-1 and
// y-r .. y+r-1. Later squares paint over earlier ones.
struct IconQuadrat {
  int x, y, r;
  const char* farbe;
};
// The icon keeps the default palette's colours in every palette.
inline constexpr IconQuadrat ICON_QUADRATE[] = {
    {16, 6, 3, STANDARD_PALETTE.TEAL},
    {25, 22, 3, STANDARD_PALETTE.BLUE},
    {8, 22, 3, STANDARD_PALETTE.BONE},
    {16, 16, 6, STANDARD_PALETTE.SIGNAL},
};

// A new photo image of the icon at `zoom` times its size; its name. Throws
// tk::TkFehler when Tk cannot make it.
std::string fenster_icon_malen(tk::TkLayer& tk, int zoom = 1);

// The same at any side length, for Windows' .ico (16, 24, 48 pixels): each
// edge of a square lands on the nearest pixel of the smaller or larger grid.
std::string fenster_icon_in_groesse(tk::TkLayer& tk, int seite);

// The same drawing as an SVG document.
std::string fenster_icon_svg();

}  // namespace tandrel
