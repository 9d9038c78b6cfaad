#include "app/platform_titlebar.hpp"
#include "app/tandrel_client.hpp"

namespace tandrel {
namespace {

// The four squares of the window icon, painted in this order: centre, half-size, colour.
struct IconQuadrat {
  int x, y, r;
  const char* farbe;
};
constexpr IconQuadrat ICON_QUADRATE[] = {
    {16, 6, 3, TEAL},
    {25, 22, 3, BLUE},
    {8, 22, 3, BONE},
    {16, 16, 6, SIGNAL},
};

}  // namespace

void TandrelClient::_fenster_branding() {
  try {
    std::string bild = tk_.rufe({"image", "create", "photo", "-width", 32, "-height", 32});
    tk_.rufe({bild, "put", SIDEBAR_BG, "-to", 0, 0, 32, 32});
    // "-to" takes an exclusive corner, so x-r .. x+r-1 is painted.
    for (const IconQuadrat& q : ICON_QUADRATE) {
      tk_.rufe({bild, "put", q.farbe, "-to", q.x - q.r, q.y - q.r, q.x + q.r, q.y + q.r});
    }
    // The default flag makes every later top-level window carry the icon too.
    tk_.rufe({"wm", "iconphoto", root, "-default", bild});
    _icon = bild;
  } catch (const tk::TkFehler&) {
    // Without an icon the window keeps Tk's default one.
  }
  dunkle_titelleiste(tk_, root);
}

}  // namespace tandrel
