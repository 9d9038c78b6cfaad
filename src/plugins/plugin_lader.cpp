#include "plugins/plugin_lader.hpp"

#include <system_error>

#include "plugins/plugin_namen.hpp"
#include "text/pfad.hpp"
#include "ui/dokument.hpp"

namespace tandrel {
namespace {

using tk::Wort;

// The script runs in the plug-in's namespace, so its procs and variables land
// there; `source` reads it as UTF-8 whatever the system encoding.
void skript_ausfuehren(tk::TkLayer& tk, const std::string& ns, const std::filesystem::path& datei) {
  tk.rufe({"namespace", "eval", ns, Wort::liste({"source", "-encoding", "utf-8", pfad_als_utf8(datei)})});
}

std::string tab_name_von(tk::TkLayer& tk, const std::string& ns, const std::string& name) {
  const std::string variable = ns + "::TAB_NAME";
  if (tk.rufe({"info", "exists", variable}) == "1") return tk.rufe({"set", variable});
  return gross(name);
}

}  // namespace

std::vector<PluginEintrag> lade_plugins(tk::TkLayer& tk, const std::filesystem::path& ressourcen,
                                        std::ostream& ausgabe) {
  std::vector<PluginEintrag> plugins;
  const std::filesystem::path modul_ordner = ressourcen / "module";
  for (const std::string& name : zu_versuchende_namen(modul_ordner)) {
    if (!ist_ordnername(name)) continue;
    const std::filesystem::path datei = modul_ordner / pfad_aus_utf8(name) / PLUGIN_DATEI;
    std::error_code fehler;
    if (!std::filesystem::is_regular_file(datei, fehler)) continue;

    const std::string ns = "::tandrel_plugin_" + name;
    try {
      skript_ausfuehren(tk, ns, datei);
      const std::string build = ns + "::build";
      if (tk.rufe({"namespace", "which", "-command", build}).empty()) continue;
      PluginEintrag eintrag;
      eintrag.name = name;
      eintrag.tab_name = tab_name_von(tk, ns, name);
      eintrag.build = [&tk, build](const std::string& frame, const Wort& ctx) { tk.rufe({build, frame, ctx}); };
      plugins.push_back(std::move(eintrag));
    } catch (const std::exception& e) {
      ausgabe << "[plugin] " << name << " fehlgeschlagen: " << e.what() << std::endl;
    }
  }
  return plugins;
}

}  // namespace tandrel
