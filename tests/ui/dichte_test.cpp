#include <gtest/gtest.h>

#include "ui/aussehen.hpp"

namespace tandrel {
namespace {

TEST(Dichte, FaktorFolgtDenDpiInVierteln) {
  struct Fall {
    double tk_skalierung;  // pixels per point
    double faktor;
  };
  const Fall faelle[] = {
      {96.0 / 72, 1.0},   {100.0 / 72, 1.0},  // 96 dpi and Xvfb's default of 100
      {75.0 / 72, 1.0},                       // a low density never shrinks the sizes
      {120.0 / 72, 1.25}, {144.0 / 72, 1.5}, {192.0 / 72, 2.0}, {2.662473794549266, 2.0},
      {288.0 / 72, 3.0},  {0.0, 1.0},        {-4.0, 1.0},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.tk_skalierung);
    EXPECT_DOUBLE_EQ(dichte_faktor(f.tk_skalierung), f.faktor);
  }
}

TEST(Dichte, FensterWaechstMitDerDichteUndBleibtImSchirm) {
  struct Fall {
    double faktor;
    int schirm_b, schirm_h;
    FensterMasse erwartet;
  };
  const Fall faelle[] = {
      {1.0, 1920, 1080, {1200, 900, 820, 600}},
      {1.5, 3000, 2000, {1800, 1350, 1230, 900}},
      {2.0, 3840, 2160, {2400, 1800, 1640, 1200}},
      // A small screen: the initial size is cut to it, the minimum too.
      {2.0, 1600, 1200, {1600, 1200, 1600, 1200}},
      {1.0, 1024, 768, {1024, 768, 820, 600}},
      {1.0, 800, 480, {800, 480, 800, 480}},
      // No screen known: the sizes as the density gives them.
      {1.0, 0, 0, {1200, 900, 820, 600}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::to_string(f.faktor) + " " + std::to_string(f.schirm_b) + "x" + std::to_string(f.schirm_h));
    const FensterMasse m = fenster_masse(f.faktor, f.schirm_b, f.schirm_h);
    EXPECT_EQ(m.breite, f.erwartet.breite);
    EXPECT_EQ(m.hoehe, f.erwartet.hoehe);
    EXPECT_EQ(m.min_breite, f.erwartet.min_breite);
    EXPECT_EQ(m.min_hoehe, f.erwartet.min_hoehe);
  }
}

}  // namespace
}  // namespace tandrel
