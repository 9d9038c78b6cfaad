/*
 * Draws a small canvas emblem, three coloured nodes joined to a central dot, and returns its path
 * for the caller to pack.
 */
#include <cmath>
#include <numbers>

#include "app/tandrel_client.hpp"
#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"

namespace tandrel {

std::string TandrelClient::_logo(const std::string& eltern) {
  std::string c =
      tk_.widget("canvas", eltern, {"-width", 34, "-height", 34, "-background", SIDEBAR_BG, "-highlightthickness", 0});
  constexpr double mitte = 17.0;
  constexpr double radius = 11.0;
  const char* farben[] = {TEAL, BLUE, BONE};
  double knoten[3][2];
  for (int i = 0; i < 3; ++i) {
    // Canvas y grows downward, hence the minus before the sine: i = 0 gives 90 degrees and the
    // point (17, 6), straight above the centre.
    double winkel = (90.0 + 120.0 * i) * std::numbers::pi / 180.0;
    knoten[i][0] = mitte + radius * std::cos(winkel);
    knoten[i][1] = mitte - radius * std::sin(winkel);
  }
  // Later canvas items cover earlier ones, so the dots hide the line ends.
  for (auto& k : knoten) {
    tk_.rufe({c, "create", "line", mitte, mitte, k[0], k[1], "-fill", HAIRLINE, "-width", 1});
  }
  for (int i = 0; i < 3; ++i) {
    double x = knoten[i][0], y = knoten[i][1];
    tk_.rufe({c, "create", "oval", x - 2.5, y - 2.5, x + 2.5, y + 2.5, "-fill", farben[i], "-outline", ""});
  }
  tk_.rufe({c, "create", "oval", 12, 12, 22, 22, "-fill", SIGNAL, "-outline", ""});
  return c;
}

}  // namespace tandrel
