#pragma once
// Runs the whole program with a configuration: root window, application
// object, event loop. Never returns: the process ends when the window closes,
// without waiting for background threads still inside a network call.

#include <functional>
#include <string>

#include "app/konfiguration.hpp"

namespace tandrel {

// The program's name for Tk, which derives the main window's class from it
// ("tandrel": "Tandrel"). Docks group the windows by that class and match it
// with StartupWMClass in desktop/de.tandrel.TandrelClient.desktop.
inline constexpr const char* PROGRAMM_NAME = "tandrel";

class TandrelClient;

// nach_start runs once the console is built, just before the event loop; only
// the test program passes one, to have work under way when the window closes.
[[noreturn]] void programm_laufen(Konfiguration konfiguration, const std::string& name = PROGRAMM_NAME,
                                  const std::function<void(TandrelClient&)>& nach_start = {});

}  // namespace tandrel
