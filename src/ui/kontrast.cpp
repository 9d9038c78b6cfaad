/*
 * Turns a hex colour's text into three channel values, weighs their linear light into one
 * luminance, and compares two such luminances. A bad digit or length travels up as an empty
 * optional, so no caller gets a number for half-read text.
 */
#include "ui/kontrast.hpp"

#include <algorithm>
#include <cmath>

namespace tandrel {
namespace {

std::optional<int> hexziffer(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// One channel of `stellen` hex digits as 0 … 1.
std::optional<double> kanal(std::string_view ziffern) {
  double wert = 0;
  for (char c : ziffern) {
    const auto z = hexziffer(c);
    if (!z) return std::nullopt;
    wert = wert * 16 + *z;
  }
  // Dividing by the largest value the digits can hold makes every notation agree: "f" gives 15/15
  // and "ff" 255/255, both 1.
  return wert / (std::pow(16.0, static_cast<double>(ziffern.size())) - 1);
}

// sRGB to linear light, as WCAG 2.1 defines it.
double linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

}  // namespace

std::optional<double> relative_leuchtdichte(std::string_view farbe) {
  if (farbe.size() < 4 || farbe.front() != '#') return std::nullopt;
  farbe.remove_prefix(1);
  if (farbe.size() != 3 && farbe.size() != 6 && farbe.size() != 12) return std::nullopt;
  // One, two or four digits per channel, since the length is now 3, 6 or 12.
  const std::size_t n = farbe.size() / 3;
  const auto r = kanal(farbe.substr(0, n));
  const auto g = kanal(farbe.substr(n, n));
  const auto b = kanal(farbe.substr(2 * n, n));
  if (!r || !g || !b) return std::nullopt;
  return 0.2126 * linear(*r) + 0.7152 * linear(*g) + 0.0722 * linear(*b);
}

std::optional<double> kontrast_verhaeltnis(std::string_view a, std::string_view b) {
  const auto la = relative_leuchtdichte(a);
  const auto lb = relative_leuchtdichte(b);
  if (!la || !lb) return std::nullopt;
  // Taking max and min makes the argument order irrelevant; the 0.05 keeps the divisor above zero
  // for black, so white on black gives 1.05 / 0.05 = 21.
  return (std::max(*la, *lb) + 0.05) / (std::min(*la, *lb) + 0.05);
}

}  // namespace tandrel
