#pragma once
// The application object: owns the main window, the token, the poll snapshot
// and every view. One instance per process, from start to exit.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/hauptfenster.hpp"

namespace tandrel {

// The pieces are declared only: their headers stay out of every file that
// includes this one, so a change to a view rebuilds the view's own users.
using Json = nlohmann::ordered_json;
struct PollDokument;
using DokumentPtr = std::shared_ptr<const PollDokument>;
namespace tk {
class TkLayer;
using TimerId = std::uint64_t;
}  // namespace tk
class ArbeitsPool;
class AuftragZeile;
class AutobahnAnsicht;
class BelegschaftAnsicht;
class ChatAnsicht;
class Dienst;
class Einstellungen;
class LaufWaechter;
class VerlaufTakt;
class Poller;
class PluginKontext;
class SchwarmAnsicht;
class Haltesignal;
class VerlaufAnsicht;
class VerlaufSchreiber;
struct DesktopMeldung;
struct GeteilteVorlieben;
struct GeteilterZustand;
struct Konfiguration;
struct LiveModelle;
struct PluginEintrag;
struct Schriften;
struct StandHinweis;
struct TickArbeit;

// The status line's texts before the first answer: waiting for the service,
// or waiting for the user's key, without which nothing is asked. Both fit the
// fixed-width sidebar beside the settings button.
inline constexpr const char* STATUS_VERBINDE = "● verbinde…";
inline constexpr const char* STATUS_SCHLUESSEL_FEHLT = "● Schlüssel eintragen";

// Beside the key entry when the service refused the key.
inline constexpr const char* SCHLUESSEL_ABGELEHNT = "Schlüssel abgelehnt — bitte neu eintragen";

// Follows SCHWARM in the sidebar while a decided run waits to be seen.
inline constexpr const char* SCHWARM_MARKE = "●";

class TandrelClient {
 public:
  TandrelClient(tk::TkLayer& tk, Konfiguration konfiguration);
  TandrelClient(const TandrelClient&) = delete;
  TandrelClient& operator=(const TandrelClient&) = delete;
  ~TandrelClient();

  // Routes the window manager's close request and a script's `exit` to on_close.
  void schliessen_verbinden();
  // Destroys the window after telling the plug-ins (_plugins_schliessen); the
  // event loop ends with it.
  void on_close();

  // Window shell.
  void _fenster_branding();
  void _build();
  std::string _logo(const std::string& eltern);
  void _nav_sektion(const std::string& eltern, const std::string& text);
  void _nav_eintrag(const std::string& eltern, const std::string& name);
  void _nav_hover(const std::string& name, bool an);
  void _nav_module(const std::string& eltern, const std::vector<std::string>& namen);
  void _tab_stil();
  void _tab_wechsel(const std::string& name);

  // Keys of the main window: Ctrl+1 … Ctrl+9 switch to the tab of that
  // number, Ctrl+L goes to the order entry, Ctrl+, presses the gear button,
  // Ctrl+S in SCHWARM presses the export button.
  void _tasten_binden();
  void _auftrag_fokus();

  // Key row.
  void _token_speichern();
  // Without a token the status line asks for one; with a new one it waits for
  // the service again, unless an answer has been shown since.
  void _status_nach_token(const std::string& token);
  // Says beside the key entry that the key was refused, and puts the cursor there.
  void schluessel_abgelehnt_zeigen();

  // Runs decided in the background. lauf_gesehen takes each new status
  // document with its verdict; a run decided while the window has no focus
  // gets a desktop notification and the urgency hint (when the user allows
  // them), and SCHWARM its mark until seen; angesehen_pruefen takes them back
  // once the window has the focus (with SCHWARM shown, for the mark).
  void lauf_gesehen(const Json& dokument, const std::optional<std::string>& urteil);
  void angesehen_pruefen();
  void schwarm_markieren(bool an);
  bool schwarm_markiert() const { return schwarm_markiert_; }
  bool dringlich() const { return dringlich_; }
  // The switch "Benachrichtigungen": takes effect at once, the file follows.
  void benachrichtigungen_setzen(bool an);
  bool benachrichtigungen() const;
  // The switch "Hoher Kontrast": recolours the open windows, the file follows.
  void hoher_kontrast_setzen(bool an);
  bool hoher_kontrast() const;
  // Whether the main window has the keyboard; tests replace it.
  std::function<bool()> fenster_hat_fokus = [this] { return standard_fokus(); };

  // Refresh cycle: every 2500 ms after the end of the previous tick.
  void _refresh();
  // The tick's view updates, from the step arbeit has reached.
  void _refresh_weiter(const std::shared_ptr<TickArbeit>& arbeit, bool ganz = false);
  void _update_schwarm(const Json& dokument);
  // The run history: the tab, and each new state of the run for the writer.
  void _build_verlauf(const std::string& frame);
  void verlauf_aufnehmen(const DokumentPtr& dokument);
  VerlaufAnsicht& verlauf_ansicht() {
    restliche_tabs_bauen();
    return *verlauf_;
  }
  VerlaufSchreiber* verlauf_schreiber() {
    restliche_tabs_bauen();
    return verlauf_schreiber_.get();
  }
  // At the process's end, once the window is gone: gives the history's writer
  // up to Konfiguration::verlauf_schlussfrist (VERLAUF_SCHLUSSFRIST) for the
  // runs still waiting, no time when none waits.
  void verlauf_abschliessen();
  void _update_autobahn(const Json& dokument);
  void _update_belegschaft(const Json& dokument, const Json& macher);

  // The three live views; each forwards to its own view object.
  void _build_schwarm(const std::string& frame);
  void _build_autobahn(const std::string& frame);
  void _build_belegschaft(const std::string& frame);
  void _werk_kopieren();
  SchwarmAnsicht& schwarm_ansicht() { return *schwarm_; }
  AutobahnAnsicht& autobahn_ansicht() {
    restliche_tabs_bauen();
    return *autobahn_;
  }
  BelegschaftAnsicht& belegschaft_ansicht() {
    restliche_tabs_bauen();
    return *belegschaft_;
  }

  // The direct chat; forwards to its own view object.
  void _build_chat(const std::string& frame);
  ChatAnsicht& chat_ansicht() {
    restliche_tabs_bauen();
    return *chat_;
  }

  // Order row: forwards to its own object, made with the row's widgets.
  void _senden();
  AuftragZeile& auftrag_zeile() { return *auftrag_zeile_; }
  // Settings window: forwards to its own object.
  void _einstellungen();
  Einstellungen& einstellungen() { return *einstellungen_; }

  const Konfiguration& konfiguration() const { return *konfig_; }
  std::filesystem::path CFG() const;
  tk::TkLayer& tk() { return tk_; }
  // The context handed to every plug-in, with its services.
  PluginKontext& plugin_kontext() {
    restliche_tabs_bauen();
    return *plugin_kontext_;
  }
  // The window shows its first tab when it appears; the other tabs, the
  // plug-ins' among them, are built right after it has been mapped. Whatever
  // needs one of them sooner builds them here first; once built, this does nothing.
  void restliche_tabs_bauen();
  bool tabs_gebaut() const { return tabs_gebaut_; }
  // Owner token for im_hintergrund: expires with this object.
  std::weak_ptr<const void> lebenszeichen() const { return lebenszeichen_; }

  // Fields, in the order the constructor sets them.
  const std::string root = ".";
  std::shared_ptr<GeteilterZustand> zustand;  // token, lock, _stop, poll snapshot
  std::shared_ptr<Dienst> dienst;
  // The workers of every order, chat message, settings call and plug-in call.
  // Shared with the features; it outlives the window, since the program ends
  // without waiting for work still inside a request.
  std::shared_ptr<ArbeitsPool> arbeitspool;
  std::optional<tk::TimerId> _after_id;
  std::string _aktiver_tab = "SCHWARM";
  std::map<std::string, std::string> _sigs;

 private:
  // Held apart, so that the look's header stays out of this one.
  std::unique_ptr<Schriften> schriften_;

 public:
  Schriften& schrift;

  // Added by the window build.
  std::vector<PluginEintrag> _plugins;
  std::vector<std::string> _tab_namen;
  // The main window's widgets.
  Hauptfenster& fenster() { return fenster_; }
  const Hauptfenster& fenster() const { return fenster_; }
  // Counts the failed saves: a clearing set before the latest failure leaves its text alone.
  std::shared_ptr<std::uint64_t> _tok_fehler = std::make_shared<std::uint64_t>(0);

  // The updaters the refresh tick calls; they default to the views' own and
  // let tests watch the hand-over.
  std::function<void(const Json&)> aktualisiere_schwarm;
  std::function<void(const Json&)> aktualisiere_autobahn;
  std::function<void(const Json&, const Json&)> aktualisiere_belegschaft;

  // Whether the poller's first pass may begin (the window has been mapped).
  bool poller_frei() const;

 private:
  // Writes both switches to the preferences file on a worker.
  void vorlieben_sichern();
  NavEintrag* nav_eintrag(const std::string& name);
  std::vector<PluginEintrag> plugins_ohne_doppelte_namen(std::vector<PluginEintrag> plugins) const;
  // Builds each plug-in into its tab frame; a failure shows in that frame.
  void _plugin_tabs_bauen();
  // The plug-ins' moment at close: each plug-in's tab frame gets the virtual
  // event <<TandrelSchliessen>>, in load order, before any widget is destroyed.
  void _plugins_schliessen();
  void plugin_fehler_zeigen(const std::string& frame, const std::string& meldung);
  // Sends the oldest waiting notification, when none is on its way.
  void naechste_meldung();
  void sidebar_bauen(const std::string& body);
  // Scrolls the module list so that the entry of a plug-in tab that Tab
  // reached is shown whole.
  void nav_zeigen(const NavEintrag& e);
  void inhalt_bauen(const std::string& body);
  // The banner's place at the top of the content side; shown by stand_zeigen.
  void banner_bauen(const std::string& inhalt);
  // Applies what a tick decided about the age of the data: banner, the time
  // beside the title, the marks on the live views and the refused key.
  void stand_zeigen(const StandHinweis& hinweis);

  void aktualisieren(const char* ansicht, const std::function<void()>& schritt);
  bool standard_fokus();

  tk::TkLayer& tk_;
  std::unique_ptr<const Konfiguration> konfig_;
  Hauptfenster fenster_;
  // Outcomes of background work are handed over only while this lives.
  std::shared_ptr<const int> lebenszeichen_ = std::make_shared<const int>(0);
  std::unique_ptr<AuftragZeile> auftrag_zeile_;
  std::unique_ptr<PluginKontext> plugin_kontext_;
  bool plugins_geschlossen_ = false;
  bool tabs_gebaut_ = false;
  // The last tick's verdict on the age of the data, for views built after it.
  bool veraltet_ = false;
  std::unique_ptr<Einstellungen> einstellungen_;
  std::unique_ptr<SchwarmAnsicht> schwarm_;
  std::unique_ptr<AutobahnAnsicht> autobahn_;
  std::unique_ptr<BelegschaftAnsicht> belegschaft_;
  std::unique_ptr<ChatAnsicht> chat_;
  std::shared_ptr<Poller> poller_;
  std::thread poller_thread_;
  // Set once the window has been mapped (or the console ends): the first pass
  // waits for it, so the TLS set-up and the first request leave the cores to
  // building and showing the window.
  std::shared_ptr<Haltesignal> poller_frei_;
  std::set<std::string> gemeldete_fehler_;
  bool schliesst_ = false;
  std::unique_ptr<LaufWaechter> waechter_;
  std::unique_ptr<VerlaufAnsicht> verlauf_;
  std::unique_ptr<VerlaufSchreiber> verlauf_schreiber_;
  // Declared after the writer, so it goes first: it hands states to it.
  std::unique_ptr<VerlaufTakt> verlauf_takt_;
  std::shared_ptr<GeteilteVorlieben> vorlieben_;
  // At most one notification on its way; the runs decided meanwhile wait
  // here, the newest MELDUNGEN_WARTEND of them.
  static constexpr std::size_t MELDUNGEN_WARTEND = 4;
  bool meldung_unterwegs_ = false;
  std::unique_ptr<std::deque<DesktopMeldung>> meldungen_wartend_;
  bool schwarm_markiert_ = false;
  bool dringlich_ = false;
  // While a refresh tick hands documents over: the models prepared for them.
  std::shared_ptr<LiveModelle> tick_modelle_;
  // The rest of a tick that left its later views for a later turn.
  std::shared_ptr<TickArbeit> tick_rest_;
  // The documents the last finished tick showed. Held until the next tick has
  // replaced them in every view, so that the UI thread's last reference is
  // here and goes back to the poller to be freed (tick_abschliessen).
  std::vector<std::shared_ptr<const void>> vorige_dokumente_;
  void tick_abschliessen(TickArbeit& arbeit);
  // How long each of the tick's view updates took when it last had a
  // document: its next one is taken to be as long.
  std::array<std::chrono::steady_clock::duration, 3> schritt_dauer_{};
};

// Every descendant of a widget, depth first, each child followed by its own
// descendants, children in Tk's order.
std::vector<std::string> _descendants(tk::TkLayer& tk, const std::string& widget);

}  // namespace tandrel
