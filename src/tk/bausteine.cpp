#include "tk/bausteine.hpp"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "text/namen_umbruch.hpp"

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

namespace {

// The width a label has for its text: its own border and padding stay out.
int label_textbreite(TkLayer& tk, const std::string& label, int breite) {
  const int rand = 2 * (als_zahl(tk.cget(label, "-borderwidth")) + als_zahl(tk.cget(label, "-padx")));
  return std::max(1, breite - rand);
}

}  // namespace

void umbruch_an_breite(TkLayer& tk, const std::string& label) {
  tk.binde(label, "<Configure>", [&tk, label](const Ereignis& e) {
    const int breite = label_textbreite(tk, label, e.breite);
    if (tk.cget(label, "-wraplength") != std::to_string(breite)) tk.konfiguriere(label, {"-wraplength", breite});
    return Folge::weiter;
  });
}

std::function<void(const std::string&)> namen_label(TkLayer& tk, const std::string& label) {
  struct Stand {
    std::string roh;          // the text as given
    std::size_t zeichen = 0;  // the width it was last wrapped to
  };
  auto stand = std::make_shared<Stand>();
  stand->roh = tk.cget(label, "-text");
  const auto setzen = [&tk, label, stand] {
    if (stand->zeichen == 0) {
      tk.konfiguriere(label, {"-text", stand->roh});
      return;
    }
    tk.konfiguriere(label, {"-text", namen_umbrechen(stand->roh, stand->zeichen)});
  };
  tk.binde(label, "<Configure>", [&tk, label, stand, setzen](const Ereignis& e) {
    const int zeichenbreite = als_zahl(tk.rufe({"font", "measure", tk.cget(label, "-font"), "0"}));
    if (zeichenbreite <= 0) return Folge::weiter;
    const auto zeichen = static_cast<std::size_t>(std::max(1, label_textbreite(tk, label, e.breite) / zeichenbreite));
    if (zeichen == stand->zeichen) return Folge::weiter;
    stand->zeichen = zeichen;
    setzen();
    return Folge::weiter;
  });
  return [stand, setzen](const std::string& text) {
    if (text == stand->roh) return;
    stand->roh = text;
    setzen();
  };
}

}  // namespace tandrel::tk
