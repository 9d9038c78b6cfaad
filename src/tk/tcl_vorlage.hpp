#pragma once
// A nested Tcl value (lists of lists of texts) prepared without Tcl, so on any
// thread, and built into Tcl objects on the UI thread in one pass. What the
// value holds (a JSON document for the plug-ins) is the caller's business.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tk/wort.hpp"

namespace tandrel::tk {

// The texts of all leaves, already in Tcl's internal form, one after another,
// and the nodes in pre-order. Two flat buffers, so that neither building the
// Tcl values nor dropping this costs the UI thread more than one step per value.
struct TclVorlage {
  struct Knoten {
    std::uint32_t anfang = 0;  // leaf: its text in texte
    std::uint32_t laenge = 0;
    std::int32_t kinder = -1;  // list: the number of its elements; leaf: -1
  };
  std::string texte;
  std::vector<Knoten> knoten;

  // A leaf holding the UTF-8 text.
  void blatt(std::string_view text);
  // A list whose elements are the next `kinder` values appended after it.
  void liste(std::size_t kinder);
};

// The Tcl value of a prepared vorlage (an empty one gives ""); UI thread only.
Wort vorlage_als_wort(const TclVorlage& vorlage);

}  // namespace tandrel::tk
