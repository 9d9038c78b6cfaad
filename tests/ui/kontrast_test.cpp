// The contrast ratio, and the pairs each palette draws: text at 4.5:1, edges,
// selections and focus marks at 3:1.

#include "ui/kontrast.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/aussehen.hpp"

namespace tandrel {
namespace {

// The invalid inputs cover digit counts the parser refuses (0, 2, 5 and 7), digits outside hex, a
// colour name and a missing "#". One bad colour is enough to leave the whole ratio empty.
TEST(KontrastTest, BekanntePaareUndUngueltigeFarben) {
  struct Fall {
    const char* a;
    const char* b;
    double erwartet;
  };
  // Each expected value is (lighter + 0.05) / (darker + 0.05) over the relative luminances. The
  // twelve-digit entry has four digits per channel and is pure green: (0.7152 + 0.05) / 0.05 is
  // about 15.3 against black. Most other values are rounded to two decimals, hence the tolerance
  // of 0.01 below.
  const Fall faelle[] = {
      {"#000", "#fff", 21.0},
      {"#ffffff", "#000000", 21.0},
      {"#777777", "#777777", 1.0},
      {"#56524b", "#56524b", 1.0},
      {"#0000ffff0000", "#000", (0.7152 + 0.05) / 0.05},
      {"#767676", "#ffffff", 4.54},
      {"#ff0000", "#ffffff", 4.0},
      {"#0000FF", "#000000", 2.44},
      {"#56524b", "#08080a", 2.58},
      {"#1e1e26", "#101014", 1.15},
  };
  for (const Fall& f : faelle) {
    const auto k = kontrast_verhaeltnis(f.a, f.b);
    ASSERT_TRUE(k) << f.a << " " << f.b;
    EXPECT_NEAR(*k, f.erwartet, 0.01) << f.a << " " << f.b;
    // This compares the two results exactly, without a tolerance, so swapping the colours must not
    // change even the last bit.
    EXPECT_EQ(kontrast_verhaeltnis(f.b, f.a), k) << "symmetric";
  }
  for (const char* falsch : {"", "#", "#12", "#12345", "#gggggg", "black", "123456", "#1234567"}) {
    EXPECT_FALSE(relative_leuchtdichte(falsch)) << falsch;
    EXPECT_FALSE(kontrast_verhaeltnis(falsch, "#000")) << falsch;
  }
}

// The two colours are borrowed pointers that must outlive the pair; only the description is owned,
// because callers assemble it at run time.
struct Paar {
  const char* vorn;
  const char* hinten;
  std::string was;
};

// The backgrounds text is drawn on, in every view.
std::vector<const char*> hintergruende(const Palette& p) { return {p.INK, p.PANEL, p.PANEL2, p.SIDEBAR_BG, "#0b0b0e"}; }

// An unreadable colour ends this call at once and leaves its remaining pairs unchecked, while the
// calling test goes on. A ratio that is merely too low is reported and the loop continues.
void pruefen(const std::vector<Paar>& paare, double mindestens) {
  for (const Paar& paar : paare) {
    const auto k = kontrast_verhaeltnis(paar.vorn, paar.hinten);
    ASSERT_TRUE(k) << paar.was;
    EXPECT_GE(*k, mindestens) << paar.was << ": " << paar.vorn << " auf " << paar.hinten;
  }
}

// Five backgrounds with nine text colours and six edge colours give 45 and 30 pairs. SIGNAL is in
// both lists, so the stricter text limit decides for it.
TEST(KontrastTest, HoherKontrastHebtJedenTextUndRand) {
  const Palette& p = KONTRAST_PALETTE;
  std::vector<Paar> texte, raender;
  for (const char* hinten : hintergruende(p)) {
    for (const char* vorn : {p.BONE, p.DIM, p.FAINT, p.LEISE, p.SIGNAL, p.ALARM, p.TEAL, p.BLUE, p.ACCENT2}) {
      texte.push_back({vorn, hinten, std::string("Text ") + vorn});
    }
    for (const char* rand : {p.HAIRLINE, p.FELDRAND, p.SUCHRAND, p.SIGNAL, p.AUSWAHL, p.EINGABE_AUSWAHL}) {
      raender.push_back({rand, hinten, std::string("Rand, Auswahl oder Fokus ") + rand});
    }
  }
  // These four texts lie on a filled area of their own colour, so the loop over the common
  // backgrounds does not reach them.
  texte.push_back({p.INK, p.SIGNAL, "Text auf gefüllten Knöpfen"});
  texte.push_back({p.INK, p.ACCENT2, "Text auf Knöpfen unter dem Zeiger"});
  texte.push_back({p.AUSWAHL_TEXT, p.AUSWAHL, "ausgewählte Zeile"});
  texte.push_back({p.EINGABE_AUSWAHL_TEXT, p.EINGABE_AUSWAHL, "Auswahl im Eingabefeld"});
  pruefen(texte, KONTRAST_TEXT);
  pruefen(raender, KONTRAST_RAND);
}

TEST(KontrastTest, EigeneZusaetzeBestehenSchonImStandard) {
  // Filter entries, VERLAUF and the export: their quiet text, the filter's
  // edge and the selected row pass without the switch.
  const Palette& p = STANDARD_PALETTE;
  std::vector<Paar> texte, raender;
  for (const char* hinten : hintergruende(p)) {
    texte.push_back({p.LEISE, hinten, "leiser Text"});
    raender.push_back({p.SUCHRAND, hinten, "Rand des Filters"});
    raender.push_back({p.AUSWAHL, hinten, "ausgewählte Zeile"});
  }
  texte.push_back({p.AUSWAHL_TEXT, p.AUSWAHL, "Text der ausgewählten Zeile"});
  pruefen(texte, KONTRAST_TEXT);
  pruefen(raender, KONTRAST_RAND);
}

TEST(KontrastTest, JedeGeaenderteFarbeHatEinenEigenenWert) {
  // The switch recolours open widgets by value, so a changed colour must not
  // share its value with another name in either palette.
  const Palette* paletten[] = {&STANDARD_PALETTE, &KONTRAST_PALETTE};
  // Position i must mean the same name in both palettes, since the loops below compare by index.
  // The strings make the comparison go by content instead of by pointer. A colour left out of this
  // list is not checked for sharing.
  const auto werte = [](const Palette& p) {
    return std::vector<std::string>{p.INK,     p.BONE,  p.DIM,     p.FAINT,       p.SIGNAL,   p.PANEL,
                                    p.PANEL2,  p.ALARM, p.TEAL,    p.BLUE,        p.HAIRLINE, p.SIDEBAR_BG,
                                    p.ACCENT2, p.LEISE, p.AUSWAHL, p.AUSWAHL_TEXT};
  };
  const auto alt = werte(STANDARD_PALETTE), neu = werte(KONTRAST_PALETTE);
  for (std::size_t i = 0; i < alt.size(); ++i) {
    // Names whose colour stays the same may share a value with each other, because nothing has to
    // be recoloured for them.
    if (alt[i] == neu[i]) continue;
    for (const Palette* p : paletten) {
      const auto alle = werte(*p);
      for (std::size_t j = 0; j < alle.size(); ++j) {
        if (j != i) {
          // The old value has to be unique in the standard palette and the new one in the contrast
          // palette, so a lookup by value finds one name in either direction.
          EXPECT_NE(alle[j], p == paletten[0] ? alt[i] : neu[i]) << i << " " << j;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tandrel
