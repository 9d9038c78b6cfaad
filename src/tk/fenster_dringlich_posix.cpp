#include "tk/fenster_dringlich.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>

#include <cstdlib>

namespace tandrel {

bool fenster_dringlich(tk::TkLayer& tk, const std::string& fenster, bool an) {
  try {
    if (tk.rufe({"winfo", "ismapped", fenster}) != "1") return false;
    Display* anzeige = Tk_Display(Tk_MainWindow(tk.interp()));
    // Tk wraps a top-level window in one of its own, which carries the hints
    // and is the window the window manager manages. `wm frame` would name the
    // window manager's frame around it once the window is reparented.
    const Window innen = std::strtoul(tk.rufe({"winfo", "id", fenster}).c_str(), nullptr, 0);
    Window wurzel = 0, wrapper = 0;
    Window* kinder = nullptr;
    unsigned int anzahl = 0;
    if (!anzeige || innen == 0 || !XQueryTree(anzeige, innen, &wurzel, &wrapper, &kinder, &anzahl)) return false;
    if (kinder) XFree(kinder);
    if (wrapper == 0 || wrapper == wurzel) return false;
    XWMHints* hinweise = XGetWMHints(anzeige, wrapper);
    XWMHints leer{};
    XWMHints& h = hinweise ? *hinweise : leer;
    if (an) {
      h.flags |= XUrgencyHint;
    } else {
      h.flags &= ~XUrgencyHint;
    }
    XSetWMHints(anzeige, wrapper, &h);
    if (hinweise) XFree(hinweise);
    XFlush(anzeige);
    return true;
  } catch (const tk::TkFehler&) {
    return false;
  }
}

}  // namespace tandrel
