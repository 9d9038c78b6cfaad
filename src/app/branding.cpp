#include "app/fenster_icon.hpp"
#include "app/tandrel_client.hpp"
#include "tk/titelleiste.hpp"
#include "tk/tk_layer.hpp"

namespace tandrel {

void TandrelClient::_fenster_branding() {
  try {
    std::string bild = fenster_icon_malen(tk_);
    // The default flag makes every later top-level window carry the icon too.
    tk_.rufe({"wm", "iconphoto", root, "-default", bild});
    fenster_._icon = bild;
  } catch (const tk::TkFehler&) {
    // Without an icon the window keeps Tk's default one.
  }
  dunkle_titelleiste(tk_, root);
}

}  // namespace tandrel
