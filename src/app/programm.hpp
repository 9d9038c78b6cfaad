#pragma once
// Runs the whole program with a configuration: root window, application
// object, event loop. Never returns: the process ends when the window closes,
// without waiting for background threads still inside a network call.

#include <string>

#include "app/konfiguration.hpp"

namespace tandrel {

// The name also gives the windows' class ("tandrel": "Tandrel").
[[noreturn]] void programm_laufen(Konfiguration konfiguration, const std::string& name = "tandrel");

}  // namespace tandrel
