#pragma once
// The console's look: palette, fonts, version and window size. Every other
// part names these and never restates their values.

#include <string>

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

inline constexpr const char* INK = "#08080a";
inline constexpr const char* BONE = "#ece7dd";
inline constexpr const char* DIM = "#9a948a";
inline constexpr const char* FAINT = "#56524b";
inline constexpr const char* SIGNAL = "#c8ff3c";
inline constexpr const char* PANEL = "#101014";
inline constexpr const char* PANEL2 = "#15151b";
inline constexpr const char* ALARM = "#ff6b6b";
inline constexpr const char* TEAL = "#5eead4";
inline constexpr const char* BLUE = "#7c9cff";
inline constexpr const char* HAIRLINE = "#1e1e26";
inline constexpr const char* SIDEBAR_BG = "#0c0c10";
inline constexpr const char* ACCENT2 = "#a3e635";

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
