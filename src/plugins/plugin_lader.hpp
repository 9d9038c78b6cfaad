#pragma once
// Finds the plug-ins in the module folder and loads each into the main
// interpreter, once, at start.

#include <filesystem>
#include <ostream>
#include <vector>

#include "plugins/plugin_eintrag.hpp"
#include "tk/tk_layer.hpp"

namespace tandrel {

// The file that makes a folder of module/ a plug-in.
inline constexpr const char* PLUGIN_DATEI = "plugin.tcl";

// Loads every plug-in to try (see zu_versuchende_namen) that has a plug-in
// file: its script runs inside its own namespace ::tandrel_plugin_{name},
// which must then hold a command `build`; a variable `TAB_NAME` there names
// the tab. A failing script is reported as one line on `ausgabe`; names
// without a plug-in file and plug-ins without `build` are skipped silently.
std::vector<PluginEintrag> lade_plugins(tk::TkLayer& tk, const std::filesystem::path& ressourcen, std::ostream& ausgabe);

}  // namespace tandrel
