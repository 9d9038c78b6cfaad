#include "tk/bausteine.hpp"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace tandrel::tk {

std::string rahmen(TkLayer& tk, const std::string& eltern, const std::string& hintergrund, const Woerter& packen,
                   const Woerter& extra) {
  std::string w = tk.widget("frame", eltern, plus({"-background", hintergrund}, extra));
  tk.pack(w, packen);
  return w;
}

std::string label(TkLayer& tk, const std::string& eltern, const std::string& text, const std::string& schrift,
                  const std::string& hintergrund, const std::string& vordergrund, const Woerter& packen,
                  const Woerter& extra) {
  std::string w =
      tk.widget("label", eltern,
                plus({"-text", text, "-font", schrift, "-background", hintergrund, "-foreground", vordergrund}, extra));
  tk.pack(w, packen);
  return w;
}

std::string knopf(TkLayer& tk, const std::string& eltern, const std::string& text, const std::string& schrift,
                  const std::string& hintergrund, const std::string& vordergrund, const Woerter& extra,
                  std::function<void()> fn) {
  std::string w = tk.widget("button", eltern,
                            plus({"-text", text, "-font", schrift, "-background", hintergrund, "-foreground",
                                  vordergrund, "-activebackground", hintergrund, "-activeforeground", vordergrund,
                                  "-cursor", "hand2", "-borderwidth", 0, "-relief", "flat"},
                                 extra));
  tk.konfiguriere(w, {"-command", tk.befehl(w, std::move(fn))});
  return w;
}

void rad_binden(TkLayer& tk, const std::vector<std::string>& ueber, const std::string& ziel, int schritte) {
  auto rad = [&tk, ziel, schritte](const Ereignis& e) {
    const int richtung = (e.delta > 0 || e.knopf == 4) ? -1 : 1;
    tk.rufe({ziel, "yview", "scroll", richtung * schritte, "units"});
    return Folge::abbrechen;
  };
  for (const std::string& w : ueber) {
    for (const char* ereignis : {"<MouseWheel>", "<Button-4>", "<Button-5>"}) tk.binde(w, ereignis, rad);
  }
}

void filter_feld(TkLayer& tk, const std::string& feld, const std::string& variable, std::function<void()> geaendert) {
  tk.rufe({"set", variable, ""});
  tk.konfiguriere(feld, {"-textvariable", variable});
  tk.rufe({"trace", "add", "variable", variable, "write", tk.befehl(feld, std::move(geaendert))});
  tk.binde(feld, "<Escape>", [&tk, feld](const Ereignis&) {
    tk.rufe({feld, "delete", 0, "end"});
    return Folge::abbrechen;
  });
}

int als_zahl(const std::string& text) {
  try {
    return std::stoi(text);
  } catch (const std::exception&) {
    return 0;
  }
}

void umbruch_an_breite(TkLayer& tk, const std::string& label, int hoechstens) {
  tk.binde(label, "<Configure>", [&tk, label, hoechstens](const Ereignis& e) {
    // The label's own border and padding stay out of the text's width.
    const int rand = 2 * (std::stoi(tk.cget(label, "-borderwidth")) + std::stoi(tk.cget(label, "-padx")));
    const int breite = std::max(1, std::min(hoechstens, e.breite - rand));
    if (tk.cget(label, "-wraplength") != std::to_string(breite)) tk.konfiguriere(label, {"-wraplength", breite});
    return Folge::weiter;
  });
}

}  // namespace tandrel::tk
