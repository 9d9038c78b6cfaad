#include "app/fenster_icon.hpp"

namespace tandrel {

namespace {

// Rounds half up, so that whole multiples of the grid give exact edges.
int icon_kante(int punkt, int seite) { return (punkt * seite + ICON_GROESSE / 2) / ICON_GROESSE; }

}  // namespace

std::string fenster_icon_malen(tk::TkLayer& tk, int zoom) { return fenster_icon_in_groesse(tk, ICON_GROESSE * zoom); }

std::string fenster_icon_in_groesse(tk::TkLayer& tk, int seite) {
  std::string bild = tk.rufe({"image", "create", "photo", "-width", seite, "-height", seite});
  try {
    tk.rufe({bild, "put", SIDEBAR_BG, "-to", 0, 0, seite, seite});
    // "-to" takes an exclusive corner, so x-r .. x+r-1 is painted.
    for (const IconQuadrat& q : ICON_QUADRATE) {
      tk.rufe({bild, "put", q.farbe, "-to", icon_kante(q.x - q.r, seite), icon_kante(q.y - q.r, seite),
               icon_kante(q.x + q.r, seite), icon_kante(q.y + q.r, seite)});
    }
  } catch (const tk::TkFehler&) {
    tk.rufe({"image", "delete", bild});
    throw;
  }
  return bild;
}

std::string fenster_icon_svg() {
  const std::string seite = std::to_string(ICON_GROESSE);
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + seite + "\" height=\"" + seite +
                    "\" viewBox=\"0 0 " + seite + " " + seite + "\" shape-rendering=\"crispEdges\">\n";
  svg += "  <rect width=\"" + seite + "\" height=\"" + seite + "\" fill=\"" + SIDEBAR_BG + "\"/>\n";
  for (const IconQuadrat& q : ICON_QUADRATE) {
    svg += "  <rect x=\"" + std::to_string(q.x - q.r) + "\" y=\"" + std::to_string(q.y - q.r) + "\" width=\"" +
           std::to_string(2 * q.r) + "\" height=\"" + std::to_string(2 * q.r) + "\" fill=\"" + q.farbe + "\"/>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace tandrel
