#pragma once
// The settings window: provider keys above, version check and self-update
// below. At most one window at a time; results of its workers reach it only
// through the guard _ui, so a closed window drops them.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "service/dienst.hpp"
#include "service/geteilter_text.hpp"
#include "service/geteilter_zustand.hpp"
#include "settings/browser.hpp"
#include "settings/neustart.hpp"
#include "settings/update_meta.hpp"
#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"
#include "ui/hintergrund.hpp"

namespace tandrel {

inline constexpr const char* EINSTELLUNGEN_TITEL = "Einstellungen — Schlüssel & Update";
inline constexpr const char* NUR_VERTEILT =
    "Auto-Update nur in der .exe. Bitte lade das Programm neu von der Download-Seite.";

// What the settings need from the application around them.
struct EinstellungenUmgebung {
  std::shared_ptr<GeteilterZustand> zustand;
  std::shared_ptr<Dienst> dienst;
  // Runs the window's network work.
  std::shared_ptr<ArbeitsPool> pool;
  bool verteilt = false;
  std::filesystem::path exe;  // empty: the running executable
  // Ends the program once the restart script runs.
  std::function<void()> beenden;
  // Writes and starts the restart script; tests replace it.
  std::function<void(const NeustartDateien&)> neustart = neustart_starten;
  // Opens a provider's sign-up address in the browser; tests replace it.
  BrowserStarter browser = im_browser_oeffnen;
  // The switch "Benachrichtigungen": its value, and the change, which the
  // application keeps and saves (then reports back through vorlieben_gespeichert).
  std::function<bool()> benachrichtigungen = [] { return true; };
  std::function<void(bool)> benachrichtigungen_setzen = [](bool) {};
  // The switch "Hoher Kontrast", kept and saved the same way; the change
  // recolours the open windows.
  std::function<bool()> hoher_kontrast = [] { return false; };
  std::function<void(bool)> hoher_kontrast_setzen = [](bool) {};
};

class Einstellungen {
 public:
  Einstellungen(tk::TkLayer& tk, const Schriften& schrift, EinstellungenUmgebung umgebung);

  void _einstellungen();
  // The window's one way to close, for the window manager's close request and
  // for Escape: forgets the window, then destroys it.
  void fenster_schliessen();
  // Runs fn only while the settings window exists; toolkit errors inside it are ignored.
  void _ui(const std::function<void()>& fn);

  // Provider keys.
  void _keys_laden();
  void _keys_zeigen(const Json& dokument);
  void _key_speichern();
  void _key_speichern_thread(const std::string& provider, const std::string& key);

  // Version check and self-update.
  void _update_pruefen();
  void _update_pruefen_thread();
  void _update_laden();
  void _update_laden_thread();

  // The outcome of saving the preferences; a failure shows under the switch.
  void vorlieben_gespeichert(bool gespeichert);

  std::string erwarteter_hash() const { return _erwarteter_hash->lesen(); }

  // The widgets of the window opened last.
  std::optional<std::string> _win;
  std::string keys_box, prov_var, prov_menu, key_entry, key_msg, update_btn, upd_msg;
  std::string benachrichtigungen_knopf, benachrichtigungen_var, vorlieben_msg;
  std::string kontrast_knopf, kontrast_var;

 private:
  void fenster_bauen();
  // Moves the window up where its content would reach below the screen.
  void im_bildschirm_halten();
  // Makes a provider's hint a link that opens adresse on a click, Return or space.
  void verweis(const std::string& label, const std::string& adresse);
  void melden(const std::string& label, const Meldung& m);
  void update_knopf_zeigen();
  void update_knopf_verbergen();
  // Runs arbeit on a worker; fertig gets its result on the UI thread while this object lives.
  template <class T>
  void im_hintergrund_(std::function<T()> arbeit, std::function<void(T)> fertig) {
    im_hintergrund<T>(*umgebung_.pool, Auftraggeber::nutzer, tk_.ui(), lebenszeichen_, std::move(arbeit),
                      std::move(fertig));
  }

  tk::TkLayer& tk_;
  const Schriften& schrift_;
  EinstellungenUmgebung umgebung_;
  std::shared_ptr<GeteilterText> _erwarteter_hash = std::make_shared<GeteilterText>();
  bool knopf_gezeigt_ = false;
  bool laedt_ = false;
  std::shared_ptr<const int> lebenszeichen_ = std::make_shared<const int>(0);
};

}  // namespace tandrel
