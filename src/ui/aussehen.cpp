/*
 * Switches the shared colour palette, turns the screen's density into window sizes, and creates
 * the named Tk fonts. A palette switch writes into gewaehlte_palette in place, so the colour names
 * bound to its members follow at once. For sizes, Tk's scaling goes through dichte_faktor and the
 * factor then through skaliert; schriften_anlegen stores the factor beside the font names.
 */
#include "ui/aussehen.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "tk/tk_layer.hpp"

namespace tandrel {
namespace {

// The wish must match an installed family exactly, including case. Otherwise Tk is asked which
// family the named font ersatz_font resolves to, so the result is a real family name either way.
std::string familie_oder_ersatz(tk::TkLayer& tk, const std::vector<std::string>& familien, const char* wunsch,
                                const char* ersatz_font) {
  if (std::find(familien.begin(), familien.end(), wunsch) != familien.end()) return wunsch;
  return tk.rufe({"font", "actual", ersatz_font, "-family"});
}

// Returns the name so that the caller can store it directly. Tk refuses a second font under an
// existing name, so each name may be created only once per interpreter. A positive size counts
// points.
std::string schrift(tk::TkLayer& tk, const std::string& name, const std::string& familie, int groesse,
                    const char* gewicht = "normal", const char* neigung = "roman") {
  tk.rufe({"font", "create", name, "-family", familie, "-size", groesse, "-weight", gewicht, "-slant", neigung});
  return name;
}

// Member pointers, so that palette_waehlen can loop over the colours.
constexpr const char* Palette::*PALETTEN_EINTRAEGE[] = {&Palette::INK,
                                                        &Palette::BONE,
                                                        &Palette::DIM,
                                                        &Palette::FAINT,
                                                        &Palette::SIGNAL,
                                                        &Palette::PANEL,
                                                        &Palette::PANEL2,
                                                        &Palette::ALARM,
                                                        &Palette::TEAL,
                                                        &Palette::BLUE,
                                                        &Palette::HAIRLINE,
                                                        &Palette::SIDEBAR_BG,
                                                        &Palette::ACCENT2,
                                                        &Palette::LEISE,
                                                        &Palette::SUCHRAND,
                                                        &Palette::FELDRAND,
                                                        &Palette::AUSWAHL,
                                                        &Palette::AUSWAHL_TEXT,
                                                        &Palette::EINGABE_AUSWAHL,
                                                        &Palette::EINGABE_AUSWAHL_TEXT};
// Palette holds nothing but pointers, so equal sizes mean equal counts: a colour added there
// without an entry here stops the build. An entry listed twice in place of another would not be
// noticed.
static_assert(sizeof(PALETTEN_EINTRAEGE) / sizeof(PALETTEN_EINTRAEGE[0]) * sizeof(const char*) == sizeof(Palette),
              "every colour of the palette is switched");

}  // namespace

void palette_waehlen(bool hoher_kontrast) {
  const Palette& ziel = hoher_kontrast ? KONTRAST_PALETTE : STANDARD_PALETTE;
  // Only the colours that differ are written: workers that build models
  // (VERLAUF's rows) read the ones both palettes share at any time.
  for (const auto eintrag : PALETTEN_EINTRAEGE) {
    // Compares the texts, since equal literals need not share an address. INK, for example, is the
    // same in both palettes and is not written here.
    if (std::string_view(gewaehlte_palette.*eintrag) != ziel.*eintrag) gewaehlte_palette.*eintrag = ziel.*eintrag;
  }
}

double dichte_faktor(double tk_skalierung) {
  // An infinite factor would end up in skaliert's lround, whose result is then unspecified.
  if (!std::isfinite(tk_skalierung)) return 1.0;
  // Multiplying by 4 before rounding gives quarter steps: 2.2 becomes 1.65, then 6.6, rounded 7,
  // so 1.75.
  return std::max(1.0, std::round(tk_skalierung * 72.0 / 96.0 * 4.0) / 4.0);
}

// Halves round away from zero: 222 pixels at 1.25 are 277.5 and give 278.
int skaliert(int pixel, double faktor) { return static_cast<int>(std::lround(pixel * faktor)); }

// Scales first and cuts to the screen afterwards. At 1.5 on a 1366 x 768 screen the minimum 1230 x
// 900 becomes 1230 x 768, and the initial 1800 x 1350 becomes 1366 x 768.
FensterMasse fenster_masse(double faktor, int bildschirm_breite, int bildschirm_hoehe) {
  // An unknown screen (0) leaves the sizes alone.
  const auto im_schirm = [](int wert, int schirm) { return schirm > 0 ? std::min(wert, schirm) : wert; };
  FensterMasse m;
  m.min_breite = im_schirm(skaliert(MIN_BREITE, faktor), bildschirm_breite);
  m.min_hoehe = im_schirm(skaliert(MIN_HOEHE, faktor), bildschirm_hoehe);
  // The initial size never falls below the minimum.
  m.breite = std::max(m.min_breite, im_schirm(skaliert(FENSTER_BREITE, faktor), bildschirm_breite));
  m.hoehe = std::max(m.min_hoehe, im_schirm(skaliert(FENSTER_HOEHE, faktor), bildschirm_hoehe));
  return m;
}

Schriften schriften_anlegen(tk::TkLayer& tk) {
  std::vector<std::string> familien = tk.rufe_liste({"font", "families"});
  Schriften s;
  try {
    // stod throws when the answer is no number; the sizes then stay unscaled.
    s.faktor = dichte_faktor(std::stod(tk.rufe({"tk", "scaling"})));
  } catch (const std::exception&) {
    s.faktor = 1.0;
  }
  s.consolas_familie = familie_oder_ersatz(tk, familien, "Consolas", "TkFixedFont");
  s.bahnschrift_familie = familie_oder_ersatz(tk, familien, "Bahnschrift", "TkDefaultFont");
  const std::string& c = s.consolas_familie;
  s.MONO = schrift(tk, "TandrelMono", c, 9);
  s.c6 = schrift(tk, "TandrelC6", c, 6);
  s.c7 = schrift(tk, "TandrelC7", c, 7);
  s.c7_fett = schrift(tk, "TandrelC7Fett", c, 7, "bold");
  s.c8 = schrift(tk, "TandrelC8", c, 8);
  s.c8_fett = schrift(tk, "TandrelC8Fett", c, 8, "bold");
  s.c8_verweis = schrift(tk, "TandrelC8Verweis", c, 8);
  // schrift has no parameter for underlining, so it is set afterwards.
  tk.rufe({"font", "configure", s.c8_verweis, "-underline", 1});
  s.c9 = schrift(tk, "TandrelC9", c, 9);
  s.c9_fett = schrift(tk, "TandrelC9Fett", c, 9, "bold");
  s.c9_kursiv = schrift(tk, "TandrelC9Kursiv", c, 9, "normal", "italic");
  s.c10 = schrift(tk, "TandrelC10", c, 10);
  s.c10_fett = schrift(tk, "TandrelC10Fett", c, 10, "bold");
  s.c11 = schrift(tk, "TandrelC11", c, 11);
  s.c14_fett = schrift(tk, "TandrelC14Fett", c, 14, "bold");
  s.b14_fett = schrift(tk, "TandrelB14Fett", s.bahnschrift_familie, 14, "bold");
  s.b15_fett = schrift(tk, "TandrelB15Fett", s.bahnschrift_familie, 15, "bold");
  return s;
}

}  // namespace tandrel
