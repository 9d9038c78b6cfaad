#pragma once
// Runs the whole program with a configuration: root window, application
// object, event loop. Never returns: the process ends when the window closes,
// without waiting for background threads still inside a network call.

#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// For the programs that drive the console against a given service (the test
// programs, the screenshots): the configuration from the words after the
// program's name, API BASIS CA-DATEI HOME, with the resources in the home
// folder and never the desktop's notifications. The caller adds what its
// further words say; no value when one of the four is missing.
std::optional<Konfiguration> gesteuerte_konfiguration(int argc, char** argv);
// The same from the words after the program's name, in UTF-8.
std::optional<Konfiguration> gesteuerte_konfiguration(const std::vector<std::string>& woerter);

}  // namespace tandrel
