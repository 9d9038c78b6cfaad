#pragma once
// Plug-in folders for tests: module/{name}/plugin.tcl below a resource folder.

#include <filesystem>
#include <fstream>
#include <string>

#include "plugins/plugin_lader.hpp"

namespace tandrel::test {

inline void datei_schreiben(const std::filesystem::path& datei, const std::string& inhalt) {
  std::filesystem::create_directories(datei.parent_path());
  std::ofstream(datei, std::ios::binary) << inhalt;
}

inline void plugin_anlegen(const std::filesystem::path& ressourcen, const std::string& name, const std::string& skript) {
  datei_schreiben(ressourcen / "module" / name / PLUGIN_DATEI, skript);
}

// A plug-in that only names its tab and builds nothing.
inline std::string leeres_plugin(const std::string& tab_name) {
  return "variable TAB_NAME {" + tab_name + "}\nproc build {parent ctx} {}\n";
}

}  // namespace tandrel::test
