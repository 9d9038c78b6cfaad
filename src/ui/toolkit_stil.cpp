#include "ui/toolkit_stil.hpp"

#include "ui/aussehen.hpp"

namespace tandrel {

using tk::Wort;

void toolkit_stil_anlegen(tk::TkLayer& tk) {
  // Tk's light grey selection and its #ececec under the pointer would stand
  // out of the dark panels. A selection in BLUE reads as one, with its text
  // in INK, whether or not the text area has the focus.
  const Wort eintraege[][2] = {
      {"*Text.selectBackground", BLUE},         {"*Text.selectForeground", INK},
      {"*Text.inactiveSelectBackground", BLUE}, {"*Text.selectBorderWidth", 0},
      {"*Button.activeBackground", PANEL2},     {"*Button.activeForeground", BONE},
      {"*Checkbutton.activeBackground", INK},   {"*Checkbutton.activeForeground", BONE},
      {"*Radiobutton.activeBackground", INK},   {"*Radiobutton.activeForeground", BONE},
  };
  for (const auto& [muster, wert] : eintraege) tk.rufe({"option", "add", muster, wert});

  // The scrollbars: a dark trough with a thumb that stands out of it, lighter
  // under the pointer and while dragged; flat, so no light edge is drawn.
  for (const char* stil : {"Vertical.TScrollbar", "Horizontal.TScrollbar"}) {
    tk.rufe({"ttk::style",   "configure", stil,                                         //
             "-troughcolor", PANEL,       "-background",  FAINT, "-arrowcolor", BONE,   //
             "-bordercolor", PANEL,       "-lightcolor",  FAINT, "-darkcolor",  FAINT,  //
             "-relief",      "flat",      "-borderwidth", 0,     "-arrowsize",  12});
    tk.rufe({"ttk::style", "map", stil,  //
             "-background", Wort::liste({"pressed", DIM, "active", DIM, "disabled", PANEL2}), "-arrowcolor",
             Wort::liste({"pressed", INK, "active", INK, "disabled", FAINT}), "-troughcolor",
             Wort::liste({"disabled", PANEL})});
  }
}

void dialoge_vorbereiten(tk::TkLayer& tk) {
  tk.rufe({"package", "require", "msgcat"});
  tk.rufe({"::msgcat::mclocale", "de"});

  // The dialogs' ttk widgets take the default styles, which nothing else of
  // the console uses (its combo box has a style of its own).
  const auto stil = [&tk](const char* name, const tk::Woerter& werte) {
    tk::Woerter befehl{"ttk::style", "configure", name};
    befehl.insert(befehl.end(), werte.begin(), werte.end());
    tk.rufe(befehl);
  };
  stil("TFrame", {"-background", PANEL});
  stil("TLabel", {"-background", PANEL, "-foreground", BONE});
  for (const char* knopf : {"TButton", "TMenubutton"}) {
    stil(knopf, {"-background", PANEL2, "-foreground", BONE, "-arrowcolor", BONE, "-relief", "flat", "-bordercolor",
                 HAIRLINE});
    tk.rufe({"ttk::style", "map", knopf,  //
             "-background", Wort::liste({"pressed", HAIRLINE, "active", HAIRLINE}), "-foreground",
             Wort::liste({"disabled", FAINT}), "-relief", Wort::liste({"pressed", "flat"})});
  }
  stil("TCheckbutton", {"-background", PANEL, "-foreground", BONE, "-indicatorcolor", PANEL2});
  tk.rufe({"ttk::style", "map", "TCheckbutton",  //
           "-background", Wort::liste({"active", PANEL}), "-indicatorcolor", Wort::liste({"selected", SIGNAL})});
  // The file list marks its selection in the entry's selection colours.
  stil("TEntry", {"-fieldbackground", INK, "-foreground", BONE, "-insertcolor", SIGNAL, "-selectbackground", BLUE,
                  "-selectforeground", INK, "-bordercolor", HAIRLINE});
  tk.rufe({"ttk::style", "map", "TEntry",  //
           "-selectbackground", Wort::liste({"focus", BLUE}), "-selectforeground", Wort::liste({"focus", INK})});

  // The classic widgets among them: the window, the folder and type menus,
  // and the file list, whose names take the canvas's foreground.
  const Wort eintraege[][2] = {
      {"*TkFDialog.background", PANEL},
      {"*TkFDialog*Menu.background", PANEL2},
      {"*TkFDialog*Menu.foreground", BONE},
      {"*TkFDialog*Menu.activeBackground", BLUE},
      {"*TkFDialog*Menu.activeForeground", INK},
      {"*TkFDialog*Menu.selectColor", SIGNAL},
      {"*TkFDialog*Menu.borderWidth", 0},
      {"*TkFDialog*Menu.activeBorderWidth", 0},
      {"*TkFDialog*Menu.relief", "flat"},
      {"*TkFDialog*Canvas.foreground", BONE},
      {"*TkFDialog*Canvas.highlightThickness", 0},
  };
  for (const auto& [muster, wert] : eintraege) tk.rufe({"option", "add", muster, wert});
  // Tk gives the file list a white background of its own, past the option
  // database; it is made dark as the dialog shows, each time (it is kept).
  tk.binde("TkFDialog", "<Map>", [&tk](const tk::Ereignis& e) {
    std::vector<std::string> offen{e.widget};
    while (!offen.empty()) {
      const std::string w = offen.back();
      offen.pop_back();
      if (tk.rufe({"winfo", "class", w}) == "Canvas") tk.konfiguriere(w, {"-background", INK});
      for (const std::string& kind : tk.rufe_liste({"winfo", "children", w})) offen.push_back(kind);
    }
    return tk::Folge::weiter;
  });
}

}  // namespace tandrel
