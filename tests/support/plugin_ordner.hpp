#pragma once
// Plug-in folders for tests: module/{name}/plugin.tcl below a resource folder.

#include <filesystem>
#include <string>

#include "plugins/plugin_lader.hpp"
#include "support/dateien.hpp"

namespace tandrel::test {

inline void plugin_anlegen(const std::filesystem::path& ressourcen, const std::string& name, const std::string& skript) {
  datei_schreiben(ressourcen / "module" / name / PLUGIN_DATEI, skript);
}

// A plug-in that only names its tab and builds nothing.
inline std::string leeres_plugin(const std::string& tab_name) {
  return "variable TAB_NAME {" + tab_name + "}\nproc build {parent ctx} {}\n";
}

}  // namespace tandrel::test
