// The main window's widget tree, built once at start, in the order of its
// table: the sidebar first, then the content side, then one frame per tab.

#include <cstdio>
#include <exception>
#include <set>

#include "app/tandrel_client.hpp"
#include "tk/wort.hpp"

namespace tandrel {
namespace {

using tk::Woerter;
using tk::Wort;

// The order here is the order in the sidebar and at the front of _tab_namen. _build fetches the
// frame of each of these names with at(), so a name changed only here would make it throw.
const std::vector<std::string> KERN_TABS = {"SCHWARM", "AUTOBAHN", "BELEGSCHAFT", "CHAT"};

// A two-element list is Tk's form for unequal padding: the first number goes to the left or top,
// the second to the right or bottom.
Wort paar(int a, int b) { return Wort::liste({a, b}); }

}  // namespace

std::vector<PluginEintrag> TandrelClient::plugins_ohne_doppelte_namen(std::vector<PluginEintrag> plugins) const {
  // A tab name names exactly one frame: a plug-in whose tab name is taken
  // already (by a core tab or an earlier plug-in) is refused, so it can never
  // draw into another tab's frame.
  std::set<std::string> vergeben(KERN_TABS.begin(), KERN_TABS.end());
  std::vector<PluginEintrag> behalten;
  for (PluginEintrag& p : plugins) {
    // insert both tests and reserves the name. Of two plug-ins that share a tab name the earlier
    // one stays and the later one is dropped; those kept stay in their given order.
    if (!vergeben.insert(p.tab_name).second) {
      std::printf("[plugin] %s fehlgeschlagen: Tab-Name „%s“ ist schon vergeben\n", p.name.c_str(), p.tab_name.c_str());
      std::fflush(stdout);
      continue;
    }
    // Moved only after the check, because the refusal message above still reads the entry's names.
    behalten.push_back(std::move(p));
  }
  return behalten;
}

// The order matters: the tab names must be complete before the sidebar lists them, _content_body
// must exist before the tab frames are created in it, and each frame must exist before its builder
// draws into it.
void TandrelClient::_build() {
  _plugins = plugins_ohne_doppelte_namen(konfig_.plugins ? konfig_.plugins() : std::vector<PluginEintrag>{});
  _tab_namen = KERN_TABS;
  for (const PluginEintrag& p : _plugins) _tab_namen.push_back(p.tab_name);
  _nav.clear();

  std::string body = tk_.widget("frame", root, {"-background", INK});
  tk_.pack(body, {"-fill", "both", "-expand", 1});
  // Both halves are packed to the left, so the one built first gets the left edge and the content
  // takes the width that remains.
  sidebar_bauen(body);
  inhalt_bauen(body);

  // The frames are created here but not packed, so they stay invisible; only the active tab's
  // frame is packed, at the end of _build.
  for (const std::string& name : _tab_namen) {
    _tab_frames[name] = tk_.widget("frame", _content_body, {"-background", INK});
  }
  // The core builders run outside any try block: an exception from one of them leaves _build,
  // while a plug-in's is caught further down.
  _build_schwarm(_tab_frames.at("SCHWARM"));
  _build_autobahn(_tab_frames.at("AUTOBAHN"));
  _build_belegschaft(_tab_frames.at("BELEGSCHAFT"));
  _build_chat(_tab_frames.at("CHAT"));

  for (const PluginEintrag& p : _plugins) {
    const std::string& frame = _tab_frames.at(p.tab_name);
    // A plug-in that throws costs only its own tab: the error text appears in its frame and the
    // loop goes on. Widgets it made before throwing stay there, above the label if they were
    // packed to the top. A plug-in without a build function keeps an empty frame.
    try {
      if (p.build) p.build(frame);
    } catch (const std::exception& e) {
      std::string lbl = tk_.widget("label", frame,
                                   {"-text", std::string("Modul-Fehler: ") + e.what(), "-font", schrift.MONO,
                                    "-background", INK, "-foreground", ALARM, "-anchor", "w", "-justify", "left"});
      tk_.pack(lbl, {"-fill", "x", "-padx", 8, "-pady", 8});
    }
  }

  // _aktiver_tab must already name one of the tabs here, since at() throws for an unknown name.
  tk_.pack(_tab_frames.at(_aktiver_tab), {"-fill", "both", "-expand", 1});
  _tab_stil();
}

void TandrelClient::sidebar_bauen(const std::string& body) {
  std::string sidebar = tk_.widget("frame", body, {"-background", SIDEBAR_BG, "-width", 222});
  tk_.pack(sidebar, {"-side", "left", "-fill", "y"});
  // Without this the frame would shrink or grow to fit its children and the width of 222 would
  // have no effect.
  tk_.rufe({"pack", "propagate", sidebar, 0});

  std::string marke = tk_.widget("frame", sidebar, {"-background", SIDEBAR_BG});
  tk_.pack(marke, {"-fill", "x", "-padx", 16, "-pady", paar(16, 6)});
  tk_.pack(_logo(marke), {"-side", "left"});
  std::string wortmarke = tk_.widget("frame", marke, {"-background", SIDEBAR_BG});
  tk_.pack(wortmarke, {"-side", "left", "-padx", paar(10, 0)});
  tk_.pack(tk_.widget("label", wortmarke,
                      {"-text", "TANDREL", "-font", schrift.b14_fett, "-background", SIDEBAR_BG, "-foreground", BONE}),
           {"-anchor", "w"});
  tk_.pack(tk_.widget(
               "label", wortmarke,
               {"-text", "QV · KI-SCHWARM", "-font", schrift.c7_fett, "-background", SIDEBAR_BG, "-foreground", FAINT}),
           {"-anchor", "w"});

  tk_.pack(tk_.widget("frame", sidebar, {"-background", HAIRLINE, "-height", 1}),
           {"-fill", "x", "-padx", 16, "-pady", paar(6, 2)});
  tk_.pack(tk_.widget("frame", sidebar, {"-background", HAIRLINE, "-height", 1}),
           {"-side", "bottom", "-fill", "x", "-padx", 16});

  std::string fuss = tk_.widget("frame", sidebar, {"-background", SIDEBAR_BG});
  // pack hands out space in packing order. Packed before the navigation entries, the footer keeps
  // its place at the bottom even when the window is too low for all of them.
  tk_.pack(fuss, {"-side", "bottom", "-fill", "x", "-padx", 16, "-pady", 10});
  status = tk_.widget(
      "label", fuss,
      {"-text", "● verbinde…", "-font", schrift.c8, "-background", SIDEBAR_BG, "-foreground", DIM, "-anchor", "w"});
  tk_.pack(status, {"-side", "left"});
  std::string zahnrad = tk_.widget(
      "button", fuss,
      {"-text", "⚙", "-font", schrift.c11, "-background", SIDEBAR_BG, "-foreground", DIM, "-activebackground", PANEL2,
       "-activeforeground", BONE, "-cursor", "hand2", "-borderwidth", 0, "-relief", "flat"});
  // The command is set in a second step because befehl takes the path of the button, which exists
  // only once the widget has been made.
  tk_.konfiguriere(zahnrad, {"-command", tk_.befehl(zahnrad, [this] { _einstellungen(); })});
  tk_.pack(zahnrad, {"-side", "right"});

  _nav_sektion(sidebar, "KERN");
  for (const std::string& name : KERN_TABS) _nav_eintrag(sidebar, name);
  _nav_sektion(sidebar, "MODULE");
  // Relies on _tab_namen starting with KERN_TABS, as _build arranges it. With four core tabs and
  // one plug-in it holds five names, and the range from offset 4 yields just the fifth; without
  // plug-ins it is empty.
  std::vector<std::string> module_tabs(_tab_namen.begin() + static_cast<long>(KERN_TABS.size()), _tab_namen.end());
  _nav_module(sidebar, module_tabs);
}

void TandrelClient::inhalt_bauen(const std::string& body) {
  std::string inhalt = tk_.widget("frame", body, {"-background", INK});
  tk_.pack(inhalt, {"-side", "left", "-fill", "both", "-expand", 1});

  std::string kopf = tk_.widget("frame", inhalt, {"-background", INK});
  tk_.pack(kopf, {"-fill", "x", "-padx", 22, "-pady", paar(16, 4)});
  _titel = tk_.widget("label", kopf,
                      {"-text", "SCHWARM", "-font", schrift.b15_fett, "-background", INK, "-foreground", BONE});
  tk_.pack(_titel, {"-side", "left"});
  _metrik = tk_.widget(
      "label", kopf,
      {"-text", "v" + std::to_string(VERSION), "-font", schrift.MONO, "-background", INK, "-foreground", FAINT});
  tk_.pack(_metrik, {"-side", "right"});

  tk_.pack(tk_.widget("frame", inhalt, {"-background", HAIRLINE, "-height", 1}), {"-fill", "x", "-padx", 22});
  // The accent strip sits in a row of its own and is packed to the left without fill, so it stays
  // 120 pixels wide while the row spans the content.
  std::string akzent = tk_.widget("frame", inhalt, {"-background", INK});
  tk_.pack(akzent, {"-fill", "x", "-padx", 22});
  tk_.pack(tk_.widget("frame", akzent, {"-background", SIGNAL, "-height", 2, "-width", 120}), {"-side", "left"});

  std::string auftragszeile = tk_.widget("frame", inhalt, {"-background", INK});
  tk_.pack(auftragszeile, {"-fill", "x", "-padx", 22, "-pady", paar(10, 4)});
  tk_.pack(tk_.widget("label", auftragszeile,
                      {"-text", "AUFTRAG", "-font", schrift.c8_fett, "-background", INK, "-foreground", SIGNAL}),
           {"-side", "left"});
  auftrag = tk_.widget("entry", auftragszeile,
                       {"-font", schrift.MONO, "-background", PANEL, "-foreground", BONE, "-insertbackground", SIGNAL,
                        "-relief", "flat"});
  // Return and the button both end in _senden, so a change to sending belongs there and not in
  // either handler.
  tk_.binde(auftrag, "<Return>", [this](const tk::Ereignis&) {
    _senden();
    return tk::Folge::weiter;
  });
  // The only widget in this row that expands, so it takes up the spare width when the window
  // grows.
  tk_.pack(auftrag, {"-side", "left", "-fill", "x", "-expand", 1, "-padx", 8, "-ipady", 5});
  send_btn = tk_.widget("button", auftragszeile,
                        {"-text", "senden ▸", "-font", schrift.c9_fett, "-background", SIGNAL, "-foreground", INK,
                         "-activebackground", ACCENT2, "-cursor", "hand2", "-borderwidth", 0, "-relief", "flat"});
  tk_.konfiguriere(send_btn, {"-command", tk_.befehl(send_btn, [this] { _senden(); })});
  tk_.pack(send_btn, {"-side", "left"});
  send_msg =
      tk_.widget("label", auftragszeile, {"-text", "", "-font", schrift.c8, "-background", INK, "-foreground", FAINT});
  tk_.pack(send_msg, {"-side", "left", "-padx", 8});

  std::string schluesselzeile = tk_.widget("frame", inhalt, {"-background", INK});
  tk_.pack(schluesselzeile, {"-fill", "x", "-padx", 22, "-pady", paar(0, 6)});
  tk_.pack(tk_.widget("label", schluesselzeile,
                      {"-text", "SCHLÜSSEL", "-font", schrift.c8_fett, "-background", INK, "-foreground", FAINT}),
           {"-side", "left"});
  // -show changes only what is drawn: the entry still holds the real text, and reading it returns
  // the key and not the dots.
  tok_entry = tk_.widget("entry", schluesselzeile,
                         {"-font", schrift.MONO, "-background", PANEL, "-foreground", BONE, "-insertbackground", BONE,
                          "-show", "•", "-width", 26, "-relief", "flat"});
  tk_.pack(tok_entry, {"-side", "left", "-padx", 8, "-ipady", 3});
  // Read once while the window is built, so zustand must be set before _build runs.
  tk_.rufe({tok_entry, "insert", 0, zustand->token.lesen()});
  std::string speichern = tk_.widget("button", schluesselzeile,
                                     {"-text", "speichern", "-font", schrift.c8, "-background", PANEL2, "-foreground",
                                      BONE, "-cursor", "hand2", "-borderwidth", 0, "-relief", "flat"});
  tk_.konfiguriere(speichern, {"-command", tk_.befehl(speichern, [this] { _token_speichern(); })});
  tk_.pack(speichern, {"-side", "left"});
  tok_msg = tk_.widget("label", schluesselzeile,
                       {"-text", "", "-font", schrift.c8, "-background", INK, "-foreground", FAINT});
  tk_.pack(tok_msg, {"-side", "left", "-padx", 8});

  // The parent of every tab frame. It is packed after the fixed rows and is the only child here
  // that expands vertically, so the tabs get the height those rows leave.
  _content_body = tk_.widget("frame", inhalt, {"-background", INK});
  tk_.pack(_content_body, {"-fill", "both", "-expand", 1, "-padx", 14, "-pady", paar(2, 10)});
}

}  // namespace tandrel
