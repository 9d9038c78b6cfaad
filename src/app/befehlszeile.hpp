#pragma once
// The words of the command line as UTF-8, once at the start; after that the
// program works in UTF-8 on every platform. Windows hands main its arguments
// in the system's code page, where "C:\Users\Łukasz" arrives as
// "C:\Users\Lukasz": its half reads the wide command line instead.

#include <optional>
#include <string>
#include <vector>

namespace tandrel {

// The words after the program's name. argc and argv are main's; Windows reads
// the same command line from GetCommandLineW and uses them only if that fails.
std::vector<std::string> befehlszeile_woerter(int argc, char** argv);

#ifdef _WIN32
// The words after the program's name in a wide command line as GetCommandLineW gives it;
// no value when it cannot be split.
std::optional<std::vector<std::string>> befehlszeile_zerlegen(const wchar_t* zeile);
#endif

}  // namespace tandrel
