#include "app/tandrel_client.hpp"

#include "app/client_intern.hpp"
#include "app/konfiguration.hpp"
#include "app/live_modelle.hpp"
#include "commands/auftrag_zeile.hpp"
#include "commands/chat.hpp"
#include "files/token_datei.hpp"
#include "files/vorlieben.hpp"
#include "history/verlauf_schreiber.hpp"
#include "history/verlauf_takt.hpp"
#include "notify/desktop_meldung.hpp"
#include "plugins/plugin_eintrag.hpp"
#include "plugins/plugin_kontext.hpp"
#include "service/dienst.hpp"
#include "service/geteilter_zustand.hpp"
#include "service/poller.hpp"
#include "settings/einstellungen.hpp"
#include "tk/bausteine.hpp"
#include "tk/tk_layer.hpp"
#include "ui/arbeits_pool.hpp"
#include "ui/aussehen.hpp"
#include "ui/toolkit_stil.hpp"
#include "views/autobahn_ansicht.hpp"
#include "views/belegschaft_ansicht.hpp"
#include "views/lauf_waechter.hpp"
#include "views/schwarm_ansicht.hpp"
#include "views/verlauf_ansicht.hpp"

namespace tandrel {
namespace {

// Without an event loop (a window that is never shown) polling starts anyway.
constexpr std::chrono::milliseconds POLLER_START_HOECHSTENS{1000};

}  // namespace

TandrelClient::TandrelClient(tk::TkLayer& tk, Konfiguration konfiguration)
    : schriften_(std::make_unique<Schriften>()),
      schrift(*schriften_),
      tk_(tk),
      konfig_(std::make_unique<const Konfiguration>(std::move(konfiguration))),
      poller_frei_(std::make_shared<Haltesignal>()),
      waechter_(std::make_unique<LaufWaechter>()),
      vorlieben_(std::make_shared<GeteilteVorlieben>()),
      meldungen_wartend_(std::make_unique<std::deque<DesktopMeldung>>()) {
  tk_.rufe({"wm", "title", root, FENSTER_TITEL});
  tk_.konfiguriere(root, {"-background", INK});

  std::string gelesen = token_laden(CFG());

  zustand = std::make_shared<GeteilterZustand>();
  zustand->token.setzen(std::move(gelesen));
  const Vorlieben vorlieben = vorlieben_laden(vorlieben_pfad(konfig_->home));
  vorlieben_->benachrichtigungen = vorlieben.benachrichtigungen;
  vorlieben_->hoher_kontrast = vorlieben.hoher_kontrast;
  // Before the first widget, which takes its colours from the palette.
  palette_waehlen(vorlieben.hoher_kontrast);

  _fenster_branding();
  schrift = schriften_anlegen(tk_);
  // The sizes follow the screen's density, read with the fonts.
  const FensterMasse masse = fenster_masse(schrift.faktor, tk::als_zahl(tk_.rufe({"winfo", "screenwidth", root})),
                                           tk::als_zahl(tk_.rufe({"winfo", "screenheight", root})));
  tk_.rufe({"wm", "geometry", root, std::to_string(masse.breite) + "x" + std::to_string(masse.hoehe)});
  tk_.rufe({"wm", "minsize", root, masse.min_breite, masse.min_hoehe});
  // X11 draws a light focus ring around buttons and entries that the dark
  // theme never asks for; the flat look of the table needs it off.
  tk_.rufe({"option", "add", "*Button.highlightThickness", 0});
  tk_.rufe({"option", "add", "*Entry.highlightThickness", 0});
  tk_.rufe({"option", "add", "*Text.highlightThickness", 0});
  // Tab selects an entry's text; the toolkit's light grey selection would
  // stand out of the dark rows, and SIGNAL would read as the focus.
  tk_.rufe({"option", "add", "*Entry.selectBackground", EINGABE_AUSWAHL});
  tk_.rufe({"option", "add", "*Entry.selectForeground", EINGABE_AUSWAHL_TEXT});
  toolkit_stil_anlegen(tk_);
  dialoge_vorbereiten(tk_);

  dienst = std::make_shared<Dienst>(konfig_->api, konfig_->basis, konfig_->ca_datei);
  dienst->beobachter = konfig_->transfer_beobachter;
  arbeitspool = std::make_shared<ArbeitsPool>();
  einstellungen_ = std::make_unique<Einstellungen>(
      tk_, schrift,
      EinstellungenUmgebung{zustand, dienst, arbeitspool, konfig_->verteilt, konfig_->exe, [this] { on_close(); },
                            konfig_->neustart ? konfig_->neustart : neustart_starten,
                            konfig_->browser ? konfig_->browser : im_browser_oeffnen,
                            [this] { return benachrichtigungen(); }, [this](bool an) { benachrichtigungen_setzen(an); },
                            [this] { return hoher_kontrast(); }, [this](bool an) { hoher_kontrast_setzen(an); }});
  aktualisiere_schwarm = [this](const Json& d) { _update_schwarm(d); };
  aktualisiere_autobahn = [this](const Json& d) { _update_autobahn(d); };
  aktualisiere_belegschaft = [this](const Json& d, const Json& m) { _update_belegschaft(d, m); };
  _build();
  // The focus coming back to any widget of the main window.
  // The binding outlives an instance that tests end while the window stays,
  // and the focus may still move after that.
  tk_.binde(root, "<FocusIn>", [this, lebenszeichen = lebenszeichen()](const tk::Ereignis&) {
    if (!lebenszeichen.expired()) angesehen_pruefen();
    return tk::Folge::weiter;
  });

  // The poller holds its own share of the state and the service link, so it
  // never reaches anything that the window's end destroys.
  poller_ = std::make_shared<Poller>(zustand, dienst, konfig_->poll_pause);
  // The views' models are made on the poller's thread; the tick only applies them.
  poller_->aufbereiter_setzen(live_modelle_aufbereiten);
  poller_thread_ = std::thread([p = poller_, frei = poller_frei_] {
    frei->warten(POLLER_START_HOECHSTENS);
    p->_poll();
  });
  // Tk maps the main window in the first idle round, before this runs.
  tk_.rufe({"after", "idle", tk_.befehl(root, [frei = poller_frei_] { frei->setzen(); })});
  _refresh();
}

TandrelClient::~TandrelClient() {
  // Only tests end an instance before the process ends. The program itself
  // never destroys it: it ends the process without waiting for the poller.
  lebenszeichen_.reset();
  // A live run's state held back for its interval goes to the writer, which
  // writes what waits as it ends.
  if (verlauf_takt_) verlauf_takt_->abschliessen();
  zustand->_stop.setzen();
  poller_frei_->setzen();
  dienst->beenden();
  if (_after_id) tk_.abbrechen(*_after_id);
  if (poller_thread_.joinable()) poller_thread_.join();
}

bool TandrelClient::benachrichtigungen() const { return vorlieben_->benachrichtigungen.load(); }

bool TandrelClient::hoher_kontrast() const { return vorlieben_->hoher_kontrast.load(); }

bool TandrelClient::poller_frei() const { return poller_frei_->ist_gesetzt(); }

std::filesystem::path TandrelClient::CFG() const { return token_pfad(konfig_->home); }

void TandrelClient::schliessen_verbinden() {
  tk_.rufe({"wm", "protocol", root, "WM_DELETE_WINDOW", tk_.befehl("", [this] { on_close(); })});
  // A plug-in's `exit` closes the same way; the layer then ends the process.
  tk_.beim_exit([this] {
    on_close();
    verlauf_abschliessen();
  });
}

void TandrelClient::on_close() {
  // An exit from a <Destroy> binding may ask again while the window goes.
  if (schliesst_) return;
  schliesst_ = true;
  zustand->_stop.setzen();
  poller_frei_->setzen();
  if (_after_id) {
    tk_.abbrechen(*_after_id);
    _after_id.reset();
  }
  // While every widget still exists, so the plug-ins can save what they hold.
  _plugins_schliessen();
  try {
    tk_.rufe({"destroy", root});
  } catch (const tk::TkFehler&) {
    // The window is already gone; the event loop ends all the same.
  }
}

}  // namespace tandrel
