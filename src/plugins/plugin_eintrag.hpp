#pragma once
// One loaded plug-in as the main window sees it: its tab name and its build entry.

#include <functional>
#include <string>

#include "tk/wort.hpp"

namespace tandrel {

struct PluginEintrag {
  std::string name;      // the plug-in's folder name
  std::string tab_name;  // shown in the sidebar and as the page title
  // Builds the plug-in's widgets into its tab frame; throws on failure.
  std::function<void(const std::string& tab_frame, const tk::Wort& ctx)> build;
};

}  // namespace tandrel
