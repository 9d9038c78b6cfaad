#include "views/belegschaft_raster.hpp"

#include <algorithm>

namespace tandrel {
namespace {

constexpr int RAND = 4;          // headers and cell rows keep this from the canvas's sides
constexpr int KOPF_OBEN = 10;    // space above a header
constexpr int KOPF_UNTEN = 3;    // space below a header
constexpr int LABEL_RAND = 2;    // a label's border and padding, each side
constexpr int ZELL_ABSTAND = 2;  // around each cell
constexpr int ZELL_RAHMEN = 1;   // the cell's border
constexpr int TEXT_EINZUG = 4;   // a line's distance from the cell's border
constexpr int ZELLE_OBEN = 3;    // above the provider line
constexpr int ZELLE_UNTEN = 3;   // below the latency line
constexpr int MIN_SPALTE = 40;   // columns never get narrower, however narrow the canvas
constexpr int TEXT_ABSTAND = ZELL_RAHMEN + TEXT_EINZUG + LABEL_RAND;

struct Zeilen {
  std::array<TextMass, 3> mass;
  int hoehe = 0;
};

}  // namespace

PoolLage pool_lage(int breite, const PoolMetrik& metrik, const std::vector<std::size_t>& sektionen,
                   const ZellenMesser& mass) {
  const std::array<int, 3> zeilenhoehe = {metrik.zeile_c7, metrik.zeile_c8, metrik.zeile_c7};
  PoolLage lage;
  std::size_t gesamt = 0;
  for (std::size_t n : sektionen) gesamt += n;
  lage.koepfe.reserve(sektionen.size());
  lage.zellen.reserve(gesamt);

  int y = 0;
  std::size_t zelle = 0;
  std::vector<Zeilen> reihe;
  for (std::size_t n : sektionen) {
    y += KOPF_OBEN;
    lage.koepfe.push_back({RAND + LABEL_RAND, y + LABEL_RAND});
    y += metrik.zeile_c8_fett + 2 * LABEL_RAND + KOPF_UNTEN;

    // Like grid weights on only the columns in use: a section of fewer than
    // four cells spreads them over the whole width.
    const int spalten = static_cast<int>(std::min<std::size_t>(n, POOL_SPALTEN));
    if (spalten == 0) continue;
    const int raster = std::max(breite - 2 * RAND, spalten * MIN_SPALTE);
    for (std::size_t erste = 0; erste < n; erste += POOL_SPALTEN) {
      const std::size_t anzahl = std::min<std::size_t>(POOL_SPALTEN, n - erste);
      reihe.assign(anzahl, {});
      int reihenhoehe = 0;
      for (std::size_t k = 0; k < anzahl; ++k) {
        const int spalte = static_cast<int>(k);
        const int links = RAND + spalte * raster / spalten;
        const int rechts = RAND + (spalte + 1) * raster / spalten;
        const int zellbreite = rechts - links - 2 * ZELL_ABSTAND;
        const int flaeche = std::max(1, zellbreite - 2 * TEXT_ABSTAND);

        Zeilen& z = reihe[k];
        z.hoehe = 2 * ZELL_RAHMEN + ZELLE_OBEN + ZELLE_UNTEN;
        for (int zeile = 0; zeile < 3; ++zeile) {
          const int grenze = zeile == NAME_ZEILE ? std::min(NAME_UMBRUCH, flaeche) : flaeche;
          z.mass[zeile] = mass(zelle + k, static_cast<ZellenZeile>(zeile), grenze);
          z.hoehe += std::max(1, z.mass[zeile].zeilen) * zeilenhoehe[zeile] + 2 * LABEL_RAND;
        }
        reihenhoehe = std::max(reihenhoehe, z.hoehe);

        ZellenLage zl;
        zl.x = links + ZELL_ABSTAND;
        zl.breite = zellbreite;
        zl.text_x = zl.x + TEXT_ABSTAND;
        lage.zellen.push_back(zl);
      }
      for (std::size_t k = 0; k < anzahl; ++k) {
        const Zeilen& z = reihe[k];
        ZellenLage& zl = lage.zellen[zelle + k];
        // A cell shorter than its row sits in the row's middle.
        zl.y = y + ZELL_ABSTAND + (reihenhoehe - z.hoehe) / 2;
        zl.hoehe = z.hoehe;
        int text_y = zl.y + ZELL_RAHMEN + ZELLE_OBEN + LABEL_RAND;
        for (int zeile = 0; zeile < 3; ++zeile) {
          zl.text_y[zeile] = text_y;
          zl.umbruch[zeile] = z.mass[zeile].umbruch;
          text_y += std::max(1, z.mass[zeile].zeilen) * zeilenhoehe[zeile] + 2 * LABEL_RAND;
        }
      }
      y += reihenhoehe + 2 * ZELL_ABSTAND;
      zelle += anzahl;
    }
  }
  lage.hoehe = y;
  return lage;
}

}  // namespace tandrel
