#pragma once
// The command line of tandrel-demo-service.

#include <string>
#include <variant>
#include <vector>

#include "konfiguration.hpp"

namespace tandrel::demo {

inline constexpr const char* VERWENDUNG =
    "Aufruf: tandrel-demo-service --daten ORDNER [--port N] [--token T] [--pool N] [--neue-version]\n"
    "                             [--falsche-pruefsumme] [--exe-datei PFAD] [--langsam MS] [--status PFAD=CODE]...\n"
    "                             [--stockt PFAD]... [--kaputtes-utf8 PFAD]... [--abbruch PFAD]...\n"
    "                             [--gross-dokumente wechselnd|gleich]\n";

// Bounds of the numeric options; larger values are refused rather than cut.
inline constexpr std::size_t POOL_MAX = 20000;
inline constexpr long LANGSAM_MAX_MS = 600000;

// The settings, or a short German reason why the arguments cannot be used.
// argumente: without the program's name. A missing token stays empty here.
std::variant<Konfiguration, std::string> optionen_lesen(const std::vector<std::string>& argumente);

}  // namespace tandrel::demo
