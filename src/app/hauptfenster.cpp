// The main window's widget tree, built once at start, in the order of its
// table: the sidebar first, then the content side, then one frame per tab;
// the first tab's content before the window is shown, the others right after.

#include <exception>
#include <functional>
#include <iostream>
#include <set>

#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "commands/auftrag_zeile.hpp"
#include "plugins/plugin_eintrag.hpp"
#include "plugins/plugin_lader.hpp"
#include "service/geteilter_zustand.hpp"
#include "settings/einstellungen.hpp"
#include "tk/bausteine.hpp"
#include "tk/tk_layer.hpp"
#include "tk/wort.hpp"
#include "ui/fokus.hpp"
#include "ui/aussehen.hpp"

namespace tandrel {
namespace {

using tk::knopf;
using tk::label;
using tk::paar;
using tk::rahmen;
using tk::Woerter;
using tk::Wort;

const std::vector<std::string> KERN_TABS = {"SCHWARM", "AUTOBAHN", "BELEGSCHAFT", "CHAT", "VERLAUF"};

}  // namespace

std::vector<PluginEintrag> TandrelClient::plugins_ohne_doppelte_namen(std::vector<PluginEintrag> plugins) const {
  // A tab name names exactly one frame: a plug-in whose tab name is taken
  // already (by a core tab or an earlier plug-in) is refused, so it can never
  // draw into another tab's frame.
  std::set<std::string> vergeben(KERN_TABS.begin(), KERN_TABS.end());
  std::vector<PluginEintrag> behalten;
  for (PluginEintrag& p : plugins) {
    if (!vergeben.insert(p.tab_name).second) {
      std::cout << "[plugin] " << p.name << " fehlgeschlagen: Tab-Name „" << p.tab_name << "“ ist schon vergeben"
                << std::endl;
      continue;
    }
    behalten.push_back(std::move(p));
  }
  return behalten;
}

void TandrelClient::_build() {
  _plugins = plugins_ohne_doppelte_namen(lade_plugins(tk_, konfig_->ressourcen, std::cout));
  _tab_namen = KERN_TABS;
  for (const PluginEintrag& p : _plugins) _tab_namen.push_back(p.tab_name);
  fenster_._nav.clear();

  std::string body = tk_.widget("frame", root, {"-background", INK});
  tk_.pack(body, {"-fill", "both", "-expand", 1});
  sidebar_bauen(body);
  inhalt_bauen(body);

  for (const std::string& name : _tab_namen) {
    fenster_._tab_frames[name] = tk_.widget("frame", fenster_._content_body, {"-background", INK});
  }
  _build_schwarm(fenster_._tab_frames.at("SCHWARM"));
  if (_aktiver_tab != "SCHWARM") restliche_tabs_bauen();

  tk_.pack(fenster_._tab_frames.at(_aktiver_tab), {"-fill", "both", "-expand", 1});
  _tab_stil();

  fokus_rand_ueberall(tk_, root);
  _tasten_binden();

  // Tk maps the window in the first idle round (and waits there for the map),
  // before this runs; the timer set from here comes after the display has been
  // flushed, so the window is on screen before the hidden tabs cost anything.
  std::weak_ptr<const void> lebt = lebenszeichen();
  tk_.rufe({"after", "idle", tk_.befehl(root, [this, lebt] {
              if (lebt.expired()) return;
              tk_.rufe({"after", 0, tk_.befehl(root, [this, lebt] {
                          if (!lebt.expired()) restliche_tabs_bauen();
                        })});
            })});

  // A first start: the key is the one thing to do, so the cursor waits there.
  std::string token = zustand->token.lesen();
  _status_nach_token(token);
  if (token.empty()) tk_.rufe({"focus", fenster_.tok_entry});
}

void TandrelClient::restliche_tabs_bauen() {
  if (tabs_gebaut_) return;
  tabs_gebaut_ = true;
  _build_autobahn(fenster_._tab_frames.at("AUTOBAHN"));
  _build_belegschaft(fenster_._tab_frames.at("BELEGSCHAFT"));
  _build_chat(fenster_._tab_frames.at("CHAT"));
  _build_verlauf(fenster_._tab_frames.at("VERLAUF"));
  _plugin_tabs_bauen();
  // Every view and plug-in has made its controls by now.
  fokus_rand_ueberall(tk_, root);
}

void TandrelClient::sidebar_bauen(const std::string& body) {
  std::string sidebar = rahmen(tk_, body, SIDEBAR_BG, {"-side", "left", "-fill", "y"},
                               {"-width", skaliert(SEITENLEISTE_BREITE, schrift.faktor)});
  tk_.rufe({"pack", "propagate", sidebar, 0});

  std::string marke = rahmen(tk_, sidebar, SIDEBAR_BG, {"-fill", "x", "-padx", 16, "-pady", paar(16, 6)});
  tk_.pack(_logo(marke), {"-side", "left"});
  std::string wortmarke = rahmen(tk_, marke, SIDEBAR_BG, {"-side", "left", "-padx", paar(10, 0)});
  label(tk_, wortmarke, "TANDREL", schrift.b14_fett, SIDEBAR_BG, BONE, {"-anchor", "w"});
  label(tk_, wortmarke, "QV · KI-SCHWARM", schrift.c7_fett, SIDEBAR_BG, FAINT, {"-anchor", "w"});

  rahmen(tk_, sidebar, HAIRLINE, {"-fill", "x", "-padx", 16, "-pady", paar(6, 2)}, {"-height", 1});
  rahmen(tk_, sidebar, HAIRLINE, {"-side", "bottom", "-fill", "x", "-padx", 16}, {"-height", 1});

  std::string fuss = rahmen(tk_, sidebar, SIDEBAR_BG, {"-side", "bottom", "-fill", "x", "-padx", 16, "-pady", 10});
  fenster_.status = tk_.widget(
      "label", fuss,
      {"-text", STATUS_VERBINDE, "-font", schrift.c8, "-background", SIDEBAR_BG, "-foreground", DIM, "-anchor", "w"});
  fenster_._zahnrad = knopf(tk_, fuss, "⚙", schrift.c11, SIDEBAR_BG, DIM,
                   {"-activebackground", PANEL2, "-activeforeground", BONE}, [this] { _einstellungen(); });
  // The button is packed first so that a long offline text is cut short
  // instead of pushing the settings button out of the fixed-width sidebar.
  tk_.pack(fenster_._zahnrad, {"-side", "right"});
  tk_.pack(fenster_.status, {"-side", "left"});

  _nav_sektion(sidebar, "KERN");
  for (const std::string& name : KERN_TABS) _nav_eintrag(sidebar, name);
  _nav_sektion(sidebar, "MODULE");
  std::vector<std::string> module_tabs(_tab_namen.begin() + static_cast<long>(KERN_TABS.size()), _tab_namen.end());
  _nav_module(sidebar, module_tabs);
  // Tab follows the stacking order of siblings: raised above the entries, the
  // footer comes after them, as it does on screen.
  tk_.rufe({"raise", fuss});
}

void TandrelClient::inhalt_bauen(const std::string& body) {
  std::string inhalt = rahmen(tk_, body, INK, {"-side", "left", "-fill", "both", "-expand", 1});
  banner_bauen(inhalt);

  std::string kopf = rahmen(tk_, inhalt, INK, {"-fill", "x", "-padx", 22, "-pady", paar(16, 4)});
  fenster_._titel = label(tk_, kopf, "SCHWARM", schrift.b15_fett, INK, BONE, {"-side", "left"});
  fenster_.stand = label(tk_, kopf, "", schrift.c8, INK, DIM, {"-side", "left", "-padx", paar(12, 0)});
  fenster_._metrik = label(tk_, kopf, "v" + std::to_string(VERSION), schrift.MONO, INK, FAINT, {"-side", "right"});
  rahmen(tk_, inhalt, HAIRLINE, {"-fill", "x", "-padx", 22}, {"-height", 1});
  std::string akzent = rahmen(tk_, inhalt, INK, {"-fill", "x", "-padx", 22});
  rahmen(tk_, akzent, SIGNAL, {"-side", "left"}, {"-height", 2, "-width", skaliert(120, schrift.faktor)});

  std::string auftragszeile = rahmen(tk_, inhalt, INK, {"-fill", "x", "-padx", 22, "-pady", paar(10, 4)});
  label(tk_, auftragszeile, "AUFTRAG", schrift.c8_fett, INK, SIGNAL, {"-side", "left"});
  fenster_.auftrag = tk_.widget("entry", auftragszeile,
                                {"-font", schrift.MONO, "-background", PANEL, "-foreground", BONE, "-insertbackground",
                                 SIGNAL, "-relief", "flat", "-width", 10});
  tk_.binde(fenster_.auftrag, "<Return>", [this](const tk::Ereignis&) {
    _senden();
    return tk::Folge::weiter;
  });
  // It asks for little width and takes what the row has: at the smallest size
  // the message beside the button keeps its room.
  tk_.pack(fenster_.auftrag, {"-side", "left", "-fill", "x", "-expand", 1, "-padx", 8, "-ipady", 5});
  fenster_.send_btn = knopf(tk_, auftragszeile, "senden ▸", schrift.c9_fett, SIGNAL, INK, {"-activebackground", ACCENT2},
                   [this] { _senden(); });
  tk_.pack(fenster_.send_btn, {"-side", "left"});
  // Room for the longest message (an error is cut to 30 characters), so the
  // entry keeps its width and the button its place while one shows.
  fenster_.send_msg = label(tk_, auftragszeile, "", schrift.c8, INK, FAINT, {"-side", "left", "-padx", 8},
                            {"-width", 30, "-anchor", "w"});
  auftrag_zeile_ =
      std::make_unique<AuftragZeile>(tk_, zustand, dienst, arbeitspool, lebenszeichen(), fenster_.auftrag, fenster_.send_btn, fenster_.send_msg);
  auftrag_zeile_->schluessel_abgelehnt = [this] { schluessel_abgelehnt_zeigen(); };

  std::string schluesselzeile = rahmen(tk_, inhalt, INK, {"-fill", "x", "-padx", 22, "-pady", paar(0, 6)});
  label(tk_, schluesselzeile, "SCHLÜSSEL", schrift.c8_fett, INK, FAINT, {"-side", "left"});
  fenster_.tok_entry = tk_.widget("entry", schluesselzeile,
                         {"-font", schrift.MONO, "-background", PANEL, "-foreground", BONE, "-insertbackground", BONE,
                          "-show", "•", "-width", 26, "-relief", "flat"});
  tk_.pack(fenster_.tok_entry, {"-side", "left", "-padx", 8, "-ipady", 3});
  tk_.binde(fenster_.tok_entry, "<Return>", [this](const tk::Ereignis&) {
    _token_speichern();
    return tk::Folge::weiter;
  });
  tk_.rufe({fenster_.tok_entry, "insert", 0, zustand->token.lesen()});
  std::string speichern =
      knopf(tk_, schluesselzeile, "speichern", schrift.c8, PANEL2, BONE, {}, [this] { _token_speichern(); });
  tk_.pack(speichern, {"-side", "left"});
  fenster_.tok_msg = label(tk_, schluesselzeile, "", schrift.c8, INK, FAINT, {"-side", "left", "-padx", 8});

  fenster_._content_body = rahmen(tk_, inhalt, INK, {"-fill", "both", "-expand", 1, "-padx", 14, "-pady", paar(2, 10)});
}

// The order row's starter and the gear button hand over to their own
// objects, which own their widgets and start their own workers.
void TandrelClient::_senden() { auftrag_zeile_->_senden(); }

void TandrelClient::_einstellungen() { einstellungen_->_einstellungen(); }

}  // namespace tandrel
