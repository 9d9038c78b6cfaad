#include "settings/auswahl_stil.hpp"

#include "ui/fokus.hpp"

namespace tandrel {

using tk::Wort;

void auswahl_stil_anlegen(tk::TkLayer& tk, const Schriften& schrift) {
  // The default theme's field draws a sunken edge whose light side comes out
  // grey on a dark field. Here a flat trough is the outline (SIGNAL while the
  // box has the focus) and a flat fill the field; the arrow sits on the field.
  const Wort textfeld = Wort::liste({"Combobox.textarea", "-sticky", "nswe"});
  const Wort innen = Wort::liste({"Combobox.downarrow", "-side", "right", "-sticky", "ns", "Combobox.padding",
                                  "-sticky", "nswe", "-children", textfeld});
  const Wort feld = Wort::liste({"Combobox.fill", "-sticky", "nswe", "-children", innen});
  tk.rufe({"ttk::style", "layout", AUSWAHL_STIL,
           Wort::liste({"Combobox.trough", "-sticky", "nswe", "-children", feld})});
  tk.rufe({"ttk::style", "configure", AUSWAHL_STIL,  //
           "-troughcolor", HAIRLINE, "-troughrelief", "flat", "-borderwidth", FOKUS_BREITE,  //
           "-background", PANEL, "-foreground", BONE, "-arrowcolor", DIM, "-relief", "flat",  //
           "-selectbackground", PANEL, "-selectforeground", BONE, "-padding", Wort::liste({5, 3})});
  tk.rufe({"ttk::style", "map", AUSWAHL_STIL,  //
           "-troughcolor", Wort::liste({"focus", SIGNAL}),
           "-background", Wort::liste({"active !disabled", PANEL2}),
           "-arrowcolor", Wort::liste({"disabled", FAINT, "pressed !disabled", SIGNAL, "active !disabled", BONE}),
           "-foreground", Wort::liste({"disabled", FAINT})});

  // The drop-down list is a plain listbox in a window of its own that the
  // combo box makes when it first opens; the option database reaches it.
  const Wort eintraege[][2] = {
      {"*TCombobox*Listbox.background", PANEL},       {"*TCombobox*Listbox.foreground", BONE},
      {"*TCombobox*Listbox.selectBackground", SIGNAL}, {"*TCombobox*Listbox.selectForeground", INK},
      {"*TCombobox*Listbox.font", schrift.c9},         {"*TCombobox*Listbox.borderWidth", 0},
      {"*TCombobox*Listbox.highlightThickness", 0},    {"*TCombobox*Listbox.relief", "flat"},
  };
  for (const auto& [muster, wert] : eintraege) tk.rufe({"option", "add", muster, wert});
  // The list's one-pixel frame.
  tk.rufe({"ttk::style", "configure", "ComboboxPopdownFrame", "-background", HAIRLINE});
}

}  // namespace tandrel
