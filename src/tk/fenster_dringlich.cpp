/*
 * Gets a top-level window's native id from Tk and switches its call for attention on or off
 * through the platform's own API. Windows flashes the taskbar button; X11 changes the urgency bit
 * in the WM hints. A TkFehler from any query becomes false, so callers need no handler.
 */
#include "tk/fenster_dringlich.hpp"

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#else
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <tk.h>

#include <cstdlib>
#endif

namespace tandrel {

#ifdef _WIN32

bool fenster_dringlich(tk::TkLayer& tk, const std::string& fenster, bool an) {
  try {
    // Base 0 lets strtoull accept the hexadecimal prefix, so "0x1a" gives 26.
    const auto id = std::strtoull(tk.rufe({"wm", "frame", fenster}).c_str(), nullptr, 0);
    FLASHWINFO blinken{};
    blinken.cbSize = sizeof blinken;
    blinken.hwnd = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id));
    // Until the window comes to the foreground; FLASHW_STOP ends it earlier.
    blinken.dwFlags = an ? (FLASHW_TRAY | FLASHW_TIMERNOFG) : FLASHW_STOP;
    FlashWindowEx(&blinken);
    return true;
  } catch (const tk::TkFehler&) {
    return false;
  }
}

#else

bool fenster_dringlich(tk::TkLayer& tk, const std::string& fenster, bool an) {
  try {
    if (tk.rufe({"winfo", "ismapped", fenster}) != "1") return false;
    Display* anzeige = Tk_Display(Tk_MainWindow(tk.interp()));
    // Tk wraps a top-level window in one of its own, which carries the hints.
    const Window wrapper = std::strtoul(tk.rufe({"wm", "frame", fenster}).c_str(), nullptr, 0);
    if (!anzeige || wrapper == 0) return false;
    XWMHints* hinweise = XGetWMHints(anzeige, wrapper);
    XWMHints leer{};
    // XGetWMHints gives null where no hints are set; the zeroed struct then stands in. Existing
    // hints are edited in place, so their other fields survive the write.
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

#endif

}  // namespace tandrel
