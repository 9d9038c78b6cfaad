#include "tk/fenster_dringlich.hpp"

#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace tandrel {

bool fenster_dringlich(tk::TkLayer& tk, const std::string& fenster, bool an) {
  try {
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

}  // namespace tandrel
