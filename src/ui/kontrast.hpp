#pragma once
// Contrast of two colours as WCAG 2.1 measures it: the ratio of their
// relative luminances, from 1 (equal) to 21 (black on white).

#include <optional>
#include <string_view>

namespace tandrel {

// Small text needs this ratio to its background; edges, selections and focus marks need KONTRAST_RAND.
inline constexpr double KONTRAST_TEXT = 4.5;
inline constexpr double KONTRAST_RAND = 3.0;

// The relative luminance (0 … 1) of "#rgb", "#rrggbb" or Tk's "#rrrrggggbbbb";
// nothing for any other text (a colour name, say).
std::optional<double> relative_leuchtdichte(std::string_view farbe);

// (L1 + 0.05) / (L2 + 0.05) with L1 the lighter one; nothing where one is no colour.
std::optional<double> kontrast_verhaeltnis(std::string_view a, std::string_view b);

}  // namespace tandrel
