#pragma once
// The console's look: palette, fonts, version and window size. Every other
// part names these and never restates their values.

#include <string>
#include <string_view>

namespace tandrel::tk {
class TkLayer;
}

namespace tandrel {

inline constexpr int VERSION = 374;
inline constexpr const char* FENSTER_TITEL = "TANDREL · QV — KI-Schwarm-Konsole";
inline constexpr int MIN_BREITE = 820;
inline constexpr int MIN_HOEHE = 600;
inline constexpr int FENSTER_BREITE = 1200;
inline constexpr int FENSTER_HOEHE = 900;
inline constexpr int SEITENLEISTE_BREITE = 222;

// The screen's density as a factor on the sizes in pixels above, which are
// those of a 96 dpi screen. Tk's scaling counts pixels per point (96 dpi is
// 1.333…), so the factor is that times 72/96, rounded to the nearest quarter
// and never below 1: 96 dpi and the 100 dpi many screens report keep the
// sizes as they are, 144 dpi gives 1.5 and 192 dpi 2. Fonts, set in points,
// grow with the density by themselves; sizes in pixels need this factor.
double dichte_faktor(double tk_skalierung);
int skaliert(int pixel, double faktor);

struct FensterMasse {
  int breite = 0, hoehe = 0;          // the initial size
  int min_breite = 0, min_hoehe = 0;  // the smallest the window may get
};
// The window's sizes at this density, each within the screen: a window
// larger than its screen would put its lower and right parts out of reach.
FensterMasse fenster_masse(double faktor, int bildschirm_breite, int bildschirm_hoehe);

// The palette. Widgets read the colours through the names below, which
// follow the palette chosen last; the default one is the console's own look.
struct Palette {
  const char* INK;
  const char* BONE;
  const char* DIM;
  const char* FAINT;
  const char* SIGNAL;
  const char* PANEL;
  const char* PANEL2;
  const char* ALARM;
  const char* TEAL;
  const char* BLUE;
  const char* HAIRLINE;
  const char* SIDEBAR_BG;
  const char* ACCENT2;
  // Quiet text that must stay readable (4.5:1 on every background of the palette).
  const char* LEISE;
  // The edge of a filter entry, and of every input field while FELDRAND is set.
  const char* SUCHRAND;
  const char* FELDRAND;  // empty: input fields show no edge
  // A selected row or selected text, and the text on it.
  const char* AUSWAHL;
  const char* AUSWAHL_TEXT;
  // The selection inside an entry (Tab selects an entry's text).
  const char* EINGABE_AUSWAHL;
  const char* EINGABE_AUSWAHL_TEXT;
};

inline constexpr Palette STANDARD_PALETTE{.INK = "#08080a",
                                          .BONE = "#ece7dd",
                                          .DIM = "#9a948a",
                                          .FAINT = "#56524b",
                                          .SIGNAL = "#c8ff3c",
                                          .PANEL = "#101014",
                                          .PANEL2 = "#15151b",
                                          .ALARM = "#ff6b6b",
                                          .TEAL = "#5eead4",
                                          .BLUE = "#7c9cff",
                                          .HAIRLINE = "#1e1e26",
                                          .SIDEBAR_BG = "#0c0c10",
                                          .ACCENT2 = "#a3e635",
                                          .LEISE = "#86817a",
                                          .SUCHRAND = "#64626e",
                                          .FELDRAND = "",
                                          .AUSWAHL = "#b8b2a6",
                                          .AUSWAHL_TEXT = "#08080a",
                                          .EINGABE_AUSWAHL = "#56524b",
                                          .EINGABE_AUSWAHL_TEXT = "#ece7dd"};

// "Hoher Kontrast": every text at least 4.5:1 on its background, edges,
// selections and focus marks at least 3:1 (WCAG 2.1). Only the colours that
// fall short of that differ from the default, each by a value of its own.
inline constexpr Palette KONTRAST_PALETTE = [] {
  Palette p = STANDARD_PALETTE;
  p.FAINT = "#8c877e";     // 5.1:1 on PANEL2, the lightest background
  p.HAIRLINE = "#6a6876";  // lines and the combo box's edge, 3.3:1
  p.FELDRAND = "#6a6876";  // every input field shows its edge
  p.EINGABE_AUSWAHL = "#b8b2a6";
  p.EINGABE_AUSWAHL_TEXT = "#08080a";
  return p;
}();

// Set on the UI thread only (palette_waehlen), before the widgets that read it.
inline Palette gewaehlte_palette = STANDARD_PALETTE;

inline const char* const& INK = gewaehlte_palette.INK;
inline const char* const& BONE = gewaehlte_palette.BONE;
inline const char* const& DIM = gewaehlte_palette.DIM;
inline const char* const& FAINT = gewaehlte_palette.FAINT;
inline const char* const& SIGNAL = gewaehlte_palette.SIGNAL;
inline const char* const& PANEL = gewaehlte_palette.PANEL;
inline const char* const& PANEL2 = gewaehlte_palette.PANEL2;
inline const char* const& ALARM = gewaehlte_palette.ALARM;
inline const char* const& TEAL = gewaehlte_palette.TEAL;
inline const char* const& BLUE = gewaehlte_palette.BLUE;
inline const char* const& HAIRLINE = gewaehlte_palette.HAIRLINE;
inline const char* const& SIDEBAR_BG = gewaehlte_palette.SIDEBAR_BG;
inline const char* const& ACCENT2 = gewaehlte_palette.ACCENT2;
inline const char* const& LEISE = gewaehlte_palette.LEISE;
inline const char* const& SUCHRAND = gewaehlte_palette.SUCHRAND;
inline const char* const& FELDRAND = gewaehlte_palette.FELDRAND;
inline const char* const& AUSWAHL = gewaehlte_palette.AUSWAHL;
inline const char* const& AUSWAHL_TEXT = gewaehlte_palette.AUSWAHL_TEXT;
inline const char* const& EINGABE_AUSWAHL = gewaehlte_palette.EINGABE_AUSWAHL;
inline const char* const& EINGABE_AUSWAHL_TEXT = gewaehlte_palette.EINGABE_AUSWAHL_TEXT;

// Makes the names read that palette; on the UI thread, before the widgets
// that should take it are built.
void palette_waehlen(bool hoher_kontrast);

// Named Tk fonts, created once at start. A font that no live widget holds is
// opened again for every new widget, which makes rebuilt views slow, so every
// widget uses one of these names.
struct Schriften {
  std::string MONO;                 // Consolas, 9
  std::string c6;                   // Consolas, 6
  std::string c7;                   // Consolas, 7
  std::string c7_fett;              // Consolas, 7, bold
  std::string c8;                   // Consolas, 8
  std::string c8_fett;              // Consolas, 8, bold
  std::string c8_verweis;           // Consolas, 8, underlined: a link
  std::string c9;                   // Consolas, 9
  std::string c9_fett;              // Consolas, 9, bold
  std::string c9_kursiv;            // Consolas, 9, italic
  std::string c10;                  // Consolas, 10
  std::string c10_fett;             // Consolas, 10, bold
  std::string c11;                  // Consolas, 11
  std::string c14_fett;             // Consolas, 14, bold
  std::string b14_fett;             // Bahnschrift, 14, bold
  std::string b15_fett;             // Bahnschrift, 15, bold
  std::string consolas_familie;     // the family actually used for Consolas
  std::string bahnschrift_familie;  // the family actually used for Bahnschrift
  double faktor = 1.0;              // dichte_faktor of the screen the fonts are made for
};

// Creates the named fonts and reads the screen's density. Where Consolas is not installed the system's
// monospace family stands in, so padded names and columns stay aligned;
// where Bahnschrift is missing, the system's sans-serif family.
Schriften schriften_anlegen(tk::TkLayer& tk);

}  // namespace tandrel
