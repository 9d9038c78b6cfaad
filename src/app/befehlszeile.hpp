#pragma once
// The words of the command line as UTF-8, once at the start; after that the
// program works in UTF-8 on every platform. Windows hands main its arguments
// in the system's code page, where "C:\Users\Łukasz" arrives as
// "C:\Users\Lukasz": its half reads the wide command line instead.

#include <string>
#include <vector>

namespace tandrel {

// The words after the program's name. argc and argv are main's; Windows reads
// the same command line from GetCommandLineW and uses them only if that fails.
std::vector<std::string> befehlszeile_woerter(int argc, char** argv);

}  // namespace tandrel
