// The plug-in tabs: the context every plug-in gets, the build of each tab and
// the services behind the context.

#include <algorithm>

#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "ui/aussehen.hpp"
#include "plugins/plugin_eintrag.hpp"
#include "plugins/plugin_kontext.hpp"
#include "tk/tk_layer.hpp"

namespace tandrel {

void TandrelClient::_plugin_tabs_bauen() {
  KontextWerte werte{root, konfig_->api, konfig_->basis,
                     {{"INK", INK}, {"BONE", BONE}, {"DIM", DIM}, {"FAINT", FAINT}, {"SIGNAL", SIGNAL},
                      {"PANEL", PANEL}, {"PANEL2", PANEL2}, {"ALARM", ALARM}, {"TEAL", TEAL}, {"BLUE", BLUE}},
                     "Consolas", 9};
  plugin_kontext_ = std::make_unique<PluginKontext>(tk_, std::move(werte), dienst, zustand, arbeitspool, konfig_->home);
  for (const PluginEintrag& p : _plugins) {
    const std::string& frame = fenster_._tab_frames.at(p.tab_name);
    try {
      p.build(frame, plugin_kontext_->ctx());
    } catch (const std::exception& e) {
      plugin_fehler_zeigen(frame, e.what());
    }
  }
}

void TandrelClient::_plugins_schliessen() {
  // Once: a plug-in that closes the console from its own binding starts no second round.
  if (plugins_geschlossen_) return;
  plugins_geschlossen_ = true;
  for (const PluginEintrag& p : _plugins) {
    try {
      // An error in a plug-in's binding goes to the background error report; it
      // must not keep the console from closing.
      tk_.rufe({"event", "generate", fenster_._tab_frames.at(p.tab_name), "<<TandrelSchliessen>>"});
    } catch (const std::exception&) {
      // The plug-in destroyed its own frame.
    }
  }
}

void TandrelClient::plugin_fehler_zeigen(const std::string& frame, const std::string& meldung) {
  try {
    const std::string lbl = tk_.widget("label", frame,
                                       {"-text", "Plugin-Fehler: " + meldung, "-background", INK, "-foreground",
                                        ALARM, "-font", schrift.MONO});
    try {
      tk_.pack(lbl, {"-padx", 20, "-pady", 20});
    } catch (const tk::TkFehler&) {
      // pack refuses a frame whose children grid manages: the label then
      // takes the first free row of that grid, across all its columns.
      const std::vector<std::string> groesse = tk_.rufe_liste({"grid", "size", frame});
      const int spalten = std::max(1, std::stoi(groesse.at(0)));
      tk_.rufe({"grid", lbl, "-row", std::stoi(groesse.at(1)), "-column", 0, "-columnspan", spalten, "-padx", 20,
                "-pady", 20, "-sticky", "w"});
    }
  } catch (const std::exception&) {
    // The plug-in destroyed its own frame; there is nowhere left to show it.
  }
}

}  // namespace tandrel
