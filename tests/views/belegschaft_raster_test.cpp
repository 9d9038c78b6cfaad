#include "views/belegschaft_raster.hpp"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

constexpr PoolMetrik METRIK{12, 14, 15};
// One line per text, except where a cell's name has more.
ZellenMesser messer(std::vector<int> namenszeilen = {}) {
  return [namenszeilen](std::size_t zelle, ZellenZeile zeile, int flaeche) {
    int n = (zeile == NAME_ZEILE && zelle < namenszeilen.size()) ? namenszeilen[zelle] : 1;
    return TextMass{n, zeile == NAME_ZEILE ? flaeche : 0};
  };
}
constexpr int EINE_ZELLE = 2 * 12 + 14 + 20;  // borders, paddings and three lines

TEST(BelegschaftRasterTest, SpaltenTeilenSichDieBreite) {
  struct Fall {
    std::size_t zellen;
    std::vector<int> links;  // x of the cells in the first row
    int breite;              // width of the first cell
  };
  // 808 pixels leave 800 for the columns.
  const std::vector<Fall> faelle = {
      {1, {6}, 796},
      {2, {6, 406}, 396},
      {3, {6, 272, 539}, 262},
      {4, {6, 206, 406, 606}, 196},
      {9, {6, 206, 406, 606}, 196},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.zellen);
    const PoolLage l = pool_lage(808, METRIK, {f.zellen}, messer());
    ASSERT_EQ(l.zellen.size(), f.zellen);
    for (std::size_t k = 0; k < f.links.size(); ++k) EXPECT_EQ(l.zellen[k].x, f.links[k]);
    EXPECT_EQ(l.zellen[0].breite, f.breite);
    EXPECT_EQ(l.zellen[0].text_x, 6 + 7);
    // Names wrap at 180 pixels, or inside a narrower cell.
    EXPECT_EQ(l.zellen[0].umbruch[NAME_ZEILE], std::min(180, f.breite - 14));
    EXPECT_EQ(l.zellen[0].umbruch[LATENZ_ZEILE], 0);
  }
  // A narrow canvas still gives every column some width.
  const PoolLage schmal = pool_lage(20, METRIK, {4}, messer());
  EXPECT_EQ(schmal.zellen[3].x, 4 + 3 * 40 + 2);
}

TEST(BelegschaftRasterTest, ReihenUndSektionenStehenUntereinander) {
  // Cell 1 has a name of three lines: row 0 grows, its other cells sit in the middle.
  const PoolLage l = pool_lage(808, METRIK, {5, 2}, messer({1, 3}));
  ASSERT_EQ(l.koepfe.size(), 2u);
  EXPECT_EQ(l.koepfe[0].x, 6);
  EXPECT_EQ(l.koepfe[0].y, 12);
  const int erste_reihe = 10 + 15 + 4 + 3;
  const int hoch = EINE_ZELLE + 2 * 14;
  EXPECT_EQ(l.zellen[1].y, erste_reihe + 2);
  EXPECT_EQ(l.zellen[1].hoehe, hoch);
  EXPECT_EQ(l.zellen[0].y, erste_reihe + 2 + 14);
  EXPECT_EQ(l.zellen[0].hoehe, EINE_ZELLE);
  const int text = erste_reihe + 2 + 1 + 3 + 2;
  EXPECT_EQ(l.zellen[1].text_y, (std::array<int, 3>{text, text + 12 + 4, text + 12 + 4 + 3 * 14 + 4}));
  const int zweite_reihe = erste_reihe + hoch + 4;
  EXPECT_EQ(l.zellen[4].y, zweite_reihe + 2);
  EXPECT_EQ(l.zellen[4].x, 6);
  const int zweite_sektion = zweite_reihe + EINE_ZELLE + 4;
  EXPECT_EQ(l.koepfe[1].y, zweite_sektion + 12);
  EXPECT_EQ(l.zellen[5].y, zweite_sektion + 32 + 2);
  EXPECT_EQ(l.hoehe, zweite_sektion + 32 + EINE_ZELLE + 4);

  EXPECT_EQ(pool_lage(808, METRIK, {}, messer()).hoehe, 0);
}

}  // namespace
}  // namespace tandrel
