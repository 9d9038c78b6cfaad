#pragma once
// Case folding for searches that ignore letter case in every script, so that
// "ä" finds "Ä" and "σ" finds "Σ" and "ς".

#include <string>
#include <string_view>

namespace tandrel {

// The text with every letter folded to one case, written into aus, which is
// cleared first so that a caller can reuse its buffer. Bytes that are not
// valid UTF-8 are copied unchanged.
void falten(std::string_view text, std::string& aus);

inline std::string gefaltet(std::string_view text) {
  std::string aus;
  falten(text, aus);
  return aus;
}

}  // namespace tandrel
