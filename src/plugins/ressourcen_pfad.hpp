#pragma once
// Where the data files shipped with the program live.

#include <filesystem>

namespace tandrel {

// The folder of the running executable. The build tree and the installed
// program both keep module/ right beside it; a symbolic link to the program
// (such as the one in bin/) is followed to the real file first.
std::filesystem::path _ressourcen_pfad();

}  // namespace tandrel
