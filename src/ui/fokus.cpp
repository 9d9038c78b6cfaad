#include "ui/fokus.hpp"

#include <algorithm>
#include <vector>

#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"
#include "ui/farbwechsel.hpp"

namespace tandrel {
namespace {

// The binding tag of the buttons filled with SIGNAL; bound once per interpreter.
constexpr const char* UMKEHR_TAG = "TandrelFokusUmkehr";

// While it has the focus, a button filled with SIGNAL takes the colour around
// it and SIGNAL for its text, so that its outline stands out.
void umkehren(tk::TkLayer& tk, const std::string& knopf, bool fokus) {
  try {
    if (fokus) {
      tk.konfiguriere(knopf, {"-background", tk.cget(knopf, "-highlightbackground"), "-foreground", SIGNAL});
    } else {
      tk.konfiguriere(knopf, {"-background", SIGNAL, "-foreground", INK});
    }
  } catch (const tk::TkFehler&) {
    // The button is being destroyed with its window.
  }
}

void umkehr_binden(tk::TkLayer& tk) {
  if (!tk.rufe({"bind", UMKEHR_TAG}).empty()) return;
  tk.binde(UMKEHR_TAG, "<FocusIn>", [&tk](const tk::Ereignis& e) {
    umkehren(tk, e.widget, true);
    return tk::Folge::weiter;
  });
  tk.binde(UMKEHR_TAG, "<FocusOut>", [&tk](const tk::Ereignis& e) {
    umkehren(tk, e.widget, false);
    return tk::Folge::weiter;
  });
}

std::string hintergrund_von(tk::TkLayer& tk, const std::string& widget) {
  try {
    return tk.cget(widget, "-background");
  } catch (const tk::TkFehler&) {
    // A themed frame has no colour option of its own.
    return INK;
  }
}

void fokus_rand_rekursiv(tk::TkLayer& tk, const std::string& eltern) {
  const std::string umgebung = hintergrund_von(tk, eltern);
  for (const std::string& kind : tk.rufe_liste({"winfo", "children", eltern})) {
    const std::string klasse = tk.rufe({"winfo", "class", kind});
    const bool art = klasse == "Button" || klasse == "Checkbutton" || klasse == "Entry" ||
                     (klasse == "Text" && tk.cget(kind, "-state") == "normal");
    if (art && tk.cget(kind, "-highlightthickness") == "0") fokus_rand(tk, kind, umgebung);
    // A window of its own (a dialog a plug-in opened) has its own surroundings.
    if (tk.rufe({"winfo", "toplevel", kind}) != kind) fokus_rand_rekursiv(tk, kind);
  }
}

}  // namespace

void fokus_rand(tk::TkLayer& tk, const std::string& widget, const std::string& umgebung) {
  const std::string klasse = tk.rufe({"winfo", "class", widget});
  // An input field shows its edge outside the focus where the palette asks for one.
  const bool eingabe = klasse == "Entry" || klasse == "Spinbox" || klasse == "Text";
  tk.konfiguriere(widget, {"-highlightthickness", FOKUS_BREITE, "-highlightcolor", SIGNAL, "-highlightbackground",
                           eingabe ? feldrand_farbe(gewaehlte_palette, umgebung) : umgebung});
  if (klasse == "Button" && tk.cget(widget, "-background") == SIGNAL) {
    umkehr_binden(tk);
    std::vector<std::string> tags = tk.rufe_liste({"bindtags", widget});
    if (std::find(tags.begin(), tags.end(), UMKEHR_TAG) != tags.end()) return;
    tk::Woerter neu;
    for (const std::string& t : tags) neu.emplace_back(t);
    neu.insert(neu.begin() + 1, tk::Wort(UMKEHR_TAG));
    tk.rufe({"bindtags", widget, tk::Wort::liste(neu)});
  }
}

void fokus_rand_ueberall(tk::TkLayer& tk, const std::string& wurzel) { fokus_rand_rekursiv(tk, wurzel); }

}  // namespace tandrel
