/*
 * Recolours the widgets that already exist when the palette changes. palette_umschalten keeps the
 * old palette, chooses the new one and walks the widget tree from the root. Colours are replaced
 * by value: a table maps each changed old colour to its new one, and options, text tags and canvas
 * items holding an old colour get the new one. Input fields are then corrected by class, because
 * their edge and selection share values with other names.
 */
#include "ui/farbwechsel.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <string_view>

#include "tk/tk_layer.hpp"

namespace tandrel {
namespace {

using Farbtabelle = std::map<std::string, std::string>;

// The members that widgets take by value. The edge and selection of input
// fields are given by their class instead (see eingabe_umstellen), because
// their default values are shared with other names.
constexpr std::array<const char * Palette::*, 16> FARB_NAMEN = {
    &Palette::INK,     &Palette::BONE,  &Palette::DIM,      &Palette::FAINT,
    &Palette::SIGNAL,  &Palette::PANEL, &Palette::PANEL2,   &Palette::ALARM,
    &Palette::TEAL,    &Palette::BLUE,  &Palette::HAIRLINE, &Palette::SIDEBAR_BG,
    &Palette::ACCENT2, &Palette::LEISE, &Palette::AUSWAHL,  &Palette::AUSWAHL_TEXT};

// Each widget is asked only for those options that its own `configure` lists, since cget on an
// unknown option is an error in Tk.
constexpr std::array<std::string_view, 16> FARB_OPTIONEN = {"-background",
                                                            "-foreground",
                                                            "-activebackground",
                                                            "-activeforeground",
                                                            "-highlightbackground",
                                                            "-highlightcolor",
                                                            "-selectbackground",
                                                            "-selectforeground",
                                                            "-inactiveselectbackground",
                                                            "-insertbackground",
                                                            "-disabledforeground",
                                                            "-disabledbackground",
                                                            "-readonlybackground",
                                                            "-selectcolor",
                                                            "-troughcolor",
                                                            "-fill"};

// Levels the case, so "#C8FF3C" and "#c8ff3c" are the same key. The lambda takes unsigned char
// because tolower is undefined for negative values.
std::string klein(std::string_view farbe) {
  std::string s(farbe);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// Holds only the colours that change: from the default to the high-contrast palette that is FAINT
// ("#56524b" to "#8c877e") and HAIRLINE ("#1e1e26" to "#6a6876"). Names that share an old value
// must share the new one too, otherwise the last of them in FARB_NAMEN decides for all.
Farbtabelle farbtabelle(const Palette& alt, const Palette& neu) {
  Farbtabelle t;
  for (const auto name : FARB_NAMEN) {
    if (std::string_view(alt.*name) != neu.*name) t[klein(alt.*name)] = neu.*name;
  }
  return t;
}

// Null means that the colour stays. The pointer leads into the table, which must outlive its use.
const std::string* ersatz(const Farbtabelle& t, const std::string& wert) {
  const auto it = t.find(klein(wert));
  return it == t.end() ? nullptr : &it->second;
}

bool hat_option(const std::vector<std::string>& optionen, std::string_view option) {
  return std::find(optionen.begin(), optionen.end(), option) != optionen.end();
}

// The names of the widget's options: each entry of `configure` starts with one.
std::vector<std::string> optionen_von(tk::TkLayer& tk, const std::string& w) {
  std::vector<std::string> namen;
  // An entry reads like "-background background Background ...", so the part before the first
  // space is the option's name. Abbreviations such as "-bg" are listed as well, but FARB_OPTIONEN
  // does not name them.
  for (const std::string& eintrag : tk.rufe_liste({w, "configure"}))
    namen.push_back(eintrag.substr(0, eintrag.find(' ')));
  return namen;
}

void optionen_umstellen(tk::TkLayer& tk, const std::string& w, const std::vector<std::string>& optionen,
                        const Farbtabelle& t) {
  tk::Woerter neu;
  for (std::string_view option : FARB_OPTIONEN) {
    if (!hat_option(optionen, option)) continue;
    if (const std::string* farbe = ersatz(t, tk.cget(w, option))) {
      neu.emplace_back(std::string(option));
      neu.emplace_back(*farbe);
    }
  }
  // All changes of a widget go into one call, and a widget without any is left alone.
  if (!neu.empty()) tk.konfiguriere(w, neu);
}

// Tags have colours of their own that the widget's options do not show. The list includes "sel",
// the tag of the selection.
void tags_umstellen(tk::TkLayer& tk, const std::string& text, const Farbtabelle& t) {
  for (const std::string& tag : tk.rufe_liste({text, "tag", "names"})) {
    for (const char* option : {"-foreground", "-background", "-selectbackground", "-selectforeground"}) {
      if (const std::string* farbe = ersatz(t, tk.rufe({text, "tag", "cget", tag, option}))) {
        tk.rufe({text, "tag", "configure", tag, option, *farbe});
      }
    }
  }
}

void elemente_umstellen(tk::TkLayer& tk, const std::string& leinwand, const Farbtabelle& t) {
  for (const std::string& id : tk.rufe_liste({leinwand, "find", "all"})) {
    for (const char* option : {"-fill", "-outline"}) {
      // Caught per option, so a line that fails at "-outline" has already had its "-fill" replaced
      // and the walk goes on with the next item.
      try {
        if (const std::string* farbe = ersatz(t, tk.rufe({leinwand, "itemcget", id, option}))) {
          tk.rufe({leinwand, "itemconfigure", id, option, *farbe});
        }
      } catch (const tk::TkFehler&) {
        // This kind of item has no such option (a line has no outline).
      }
    }
  }
}

// A Text counts only while it can be edited; a disabled one keeps what the colour table gave it.
// The state is read for Text alone.
bool ist_eingabe(tk::TkLayer& tk, const std::string& w, const std::string& klasse) {
  return klasse == "Entry" || klasse == "Spinbox" || (klasse == "Text" && tk.cget(w, "-state") == "normal");
}

// An input field's edge (a filter entry keeps its own) and an entry's selection.
void eingabe_umstellen(tk::TkLayer& tk, const std::string& w, const std::string& klasse, const Palette& neu,
                       const std::string& umgebung) {
  // A thickness of 0 means there is no edge to colour. A filter entry is recognised by the new
  // SUCHRAND, which works because both palettes share that value and the table does not touch it.
  if (tk.cget(w, "-highlightthickness") != "0" && klein(tk.cget(w, "-highlightbackground")) != klein(neu.SUCHRAND)) {
    tk.konfiguriere(w, {"-highlightbackground", feldrand_farbe(neu, umgebung)});
  }
  if (klasse == "Entry") {
    tk.konfiguriere(w, {"-selectbackground", neu.EINGABE_AUSWAHL, "-selectforeground", neu.EINGABE_AUSWAHL_TEXT});
  }
}

// The order matters. The table may give an input field the wrong colour: the default
// EINGABE_AUSWAHL equals FAINT, so an entry's selection would first become the new FAINT.
// eingabe_umstellen therefore runs after optionen_umstellen and sets the right one.
void umstellen_rekursiv(tk::TkLayer& tk, const std::string& w, const Palette& neu, const Farbtabelle& t) {
  const std::string klasse = tk.rufe({"winfo", "class", w});
  const std::vector<std::string> optionen = optionen_von(tk, w);
  optionen_umstellen(tk, w, optionen, t);
  if (klasse == "Text") tags_umstellen(tk, w, t);
  if (klasse == "Canvas") elemente_umstellen(tk, w, t);
  // The root has no parent whose background could be read.
  if (w != "." && ist_eingabe(tk, w, klasse)) {
    const std::string eltern = tk.rufe({"winfo", "parent", w});
    std::string umgebung = neu.INK;
    try {
      // The parent was recoloured before its children, so this is already its new background.
      umgebung = tk.cget(eltern, "-background");
    } catch (const tk::TkFehler&) {
      // A themed frame has no colour option of its own.
    }
    eingabe_umstellen(tk, w, klasse, neu, umgebung);
  }
  for (const std::string& kind : tk.rufe_liste({"winfo", "children", w})) umstellen_rekursiv(tk, kind, neu, t);
}

}  // namespace

// Without a FELDRAND the edge takes the colour around the field: it cannot be seen but keeps its
// width.
std::string feldrand_farbe(const Palette& p, const std::string& umgebung) {
  return *p.FELDRAND ? std::string(p.FELDRAND) : umgebung;
}

void farben_umstellen(tk::TkLayer& tk, const std::string& wurzel, const Palette& alt, const Palette& neu) {
  // The table is built once and serves the whole walk.
  umstellen_rekursiv(tk, wurzel, neu, farbtabelle(alt, neu));
}

void palette_umschalten(tk::TkLayer& tk, bool hoher_kontrast) {
  // A copy, not a reference: palette_waehlen overwrites gewaehlte_palette in place, and comparing
  // it with itself would find no changes.
  const Palette alt = gewaehlte_palette;
  palette_waehlen(hoher_kontrast);
  // Entries made from now on take their selection from the option database.
  tk.rufe({"option", "add", "*Entry.selectBackground", EINGABE_AUSWAHL});
  tk.rufe({"option", "add", "*Entry.selectForeground", EINGABE_AUSWAHL_TEXT});
  // The option database does not affect existing widgets, so those are recoloured here.
  farben_umstellen(tk, ".", alt, gewaehlte_palette);
}

}  // namespace tandrel
