// Sidebar entries, their hover and active looks, the scrollable module list
// and switching between tab frames.

#include "app/tandrel_client.hpp"
#include "tk/bausteine.hpp"
#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"
#include "ui/fokus.hpp"
#include "views/verlauf_ansicht.hpp"

namespace tandrel {

using tk::Ereignis;
using tk::Folge;

NavEintrag* TandrelClient::nav_eintrag(const std::string& name) {
  for (auto& [n, e] : fenster_._nav) {
    if (n == name) return &e;
  }
  return nullptr;
}

void TandrelClient::_nav_sektion(const std::string& eltern, const std::string& text) {
  std::string lbl = tk_.widget(
      "label", eltern,
      {"-text", text, "-font", schrift.c8_fett, "-background", SIDEBAR_BG, "-foreground", FAINT, "-anchor", "w"});
  tk_.pack(lbl, {"-fill", "x", "-padx", 16, "-pady", tk::Wort::liste({12, 2})});
}

void TandrelClient::_nav_eintrag(const std::string& eltern, const std::string& name) {
  NavEintrag e;
  e.row = tk_.widget("frame", eltern, {"-background", SIDEBAR_BG});
  tk_.pack(e.row, {"-fill", "x"});
  e.bar = tk_.widget("frame", e.row, {"-background", SIDEBAR_BG, "-width", 3});
  tk_.pack(e.bar, {"-side", "left", "-fill", "y"});
  e.lbl = tk_.widget(
      "label", e.row,
      {"-text", "  " + name, "-font", schrift.c10, "-background", SIDEBAR_BG, "-foreground", DIM, "-anchor", "w"});
  tk_.pack(e.lbl, {"-side", "left", "-fill", "x", "-expand", 1, "-ipady", 5});
  fenster_._nav.emplace_back(name, e);

  // Tab reaches the label; Return or space there switches like a click.
  tk_.konfiguriere(e.lbl, {"-takefocus", 1});
  fokus_rand(tk_, e.lbl, SIDEBAR_BG);
  for (const char* taste : {"<Return>", "<KP_Enter>", "<space>"}) {
    tk_.binde(e.lbl, taste, [this, name](const Ereignis&) {
      _tab_wechsel(name);
      return Folge::abbrechen;
    });
  }
  tk_.binde(e.lbl, "<FocusIn>", [this, e](const Ereignis&) {
    nav_zeigen(e);
    return Folge::weiter;
  });

  // The bar gets no bindings: a click on it does nothing.
  for (const std::string& w : {e.row, e.lbl}) {
    tk_.konfiguriere(w, {"-cursor", "hand2"});
    tk_.binde(w, "<Button-1>", [this, name](const Ereignis&) {
      _tab_wechsel(name);
      return Folge::weiter;
    });
    tk_.binde(w, "<Enter>", [this, name](const Ereignis&) {
      _nav_hover(name, true);
      return Folge::weiter;
    });
    tk_.binde(w, "<Leave>", [this, name](const Ereignis&) {
      _nav_hover(name, false);
      return Folge::weiter;
    });
  }
}

void TandrelClient::_nav_hover(const std::string& name, bool an) {
  if (name == _aktiver_tab) return;
  NavEintrag* e = nav_eintrag(name);
  if (!e) return;
  const char* hintergrund = an ? PANEL2 : SIDEBAR_BG;
  tk_.konfiguriere(e->row, {"-background", hintergrund});
  tk_.konfiguriere(e->bar, {"-background", hintergrund});
  tk_.konfiguriere(e->lbl,
                   {"-background", hintergrund, "-highlightbackground", hintergrund, "-foreground", an ? BONE : DIM});
}

void TandrelClient::_tab_stil() {
  for (const auto& [name, e] : fenster_._nav) {
    bool aktiv = name == _aktiver_tab;
    const char* hintergrund = aktiv ? PANEL2 : SIDEBAR_BG;
    tk_.konfiguriere(e.row, {"-background", hintergrund});
    tk_.konfiguriere(e.bar, {"-background", aktiv ? SIGNAL : hintergrund});
    tk_.konfiguriere(e.lbl, {"-background", hintergrund, "-highlightbackground", hintergrund, "-foreground",
                             aktiv ? BONE : DIM, "-font", aktiv ? schrift.c10_fett : schrift.c10});
  }
}

void TandrelClient::_tab_wechsel(const std::string& name) {
  if (name == _aktiver_tab) return;
  restliche_tabs_bauen();
  auto ziel = fenster_._tab_frames.find(name);
  if (ziel == fenster_._tab_frames.end()) return;
  const std::string& alt = fenster_._tab_frames.at(_aktiver_tab);
  // Keys typed after the switch must not reach a control that is no longer
  // shown, such as the chat entry, where Return would send a message. The
  // focus the window keeps counts too, for when it has the keyboard again.
  if (tk_.rufe({"focus", "-lastfor", root}).rfind(alt + ".", 0) == 0) tk_.rufe({"focus", root});
  tk_.rufe({"pack", "forget", alt});
  _aktiver_tab = name;
  tk_.pack(ziel->second, {"-fill", "both", "-expand", 1});
  tk_.konfiguriere(fenster_._titel, {"-text", name});
  _tab_stil();
  angesehen_pruefen();
  // The history may have grown while another tab was shown.
  if (name == "VERLAUF") verlauf_->neu_laden();
}

void TandrelClient::_nav_module(const std::string& eltern, const std::vector<std::string>& namen) {
  std::string huelle = tk_.widget("frame", eltern, {"-background", SIDEBAR_BG});
  tk_.pack(huelle, {"-fill", "both", "-expand", 1});
  fenster_._modul_canvas = tk_.widget("canvas", huelle, {"-background", SIDEBAR_BG, "-highlightthickness", 0});
  tk_.pack(fenster_._modul_canvas, {"-fill", "both", "-expand", 1});
  fenster_._modul_innen = tk_.widget("frame", fenster_._modul_canvas, {"-background", SIDEBAR_BG});
  std::string fenster =
      tk_.rufe({fenster_._modul_canvas, "create", "window", 0, 0, "-window", fenster_._modul_innen, "-anchor", "nw"});
  for (const std::string& name : namen) _nav_eintrag(fenster_._modul_innen, name);

  auto scrollbereich = [this] {
    tk_.konfiguriere(fenster_._modul_canvas, {"-scrollregion", tk_.rufe({fenster_._modul_canvas, "bbox", "all"})});
  };
  tk_.binde(fenster_._modul_canvas, "<Configure>", [this, fenster, scrollbereich](const Ereignis& e) {
    scrollbereich();
    tk_.rufe({fenster_._modul_canvas, "itemconfigure", fenster, "-width", e.breite});
    return Folge::weiter;
  });
  // The canvas alone would miss the inner frame growing after the canvas got
  // its size, leaving entries that cannot be scrolled to.
  tk_.binde(fenster_._modul_innen, "<Configure>", [scrollbereich](const Ereignis&) {
    scrollbereich();
    return Folge::weiter;
  });

  std::vector<std::string> ziele = {fenster_._modul_canvas, fenster_._modul_innen};
  for (const std::string& w : _descendants(tk_, fenster_._modul_innen)) ziele.push_back(w);
  tk::rad_binden(tk_, ziele, fenster_._modul_canvas);
}

std::vector<std::string> _descendants(tk::TkLayer& tk, const std::string& widget) {
  std::vector<std::string> alle;
  for (const std::string& kind : tk.rufe_liste({"winfo", "children", widget})) {
    alle.push_back(kind);
    for (std::string& enkel : _descendants(tk, kind)) alle.push_back(std::move(enkel));
  }
  return alle;
}

}  // namespace tandrel
