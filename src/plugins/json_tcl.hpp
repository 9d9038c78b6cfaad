#pragma once
// How JSON values reach plug-in scripts: as plain Tcl values read by member
// name, with `dict get` for objects and `lindex` for lists.

#include <cstdint>
#include <string>
#include <vector>

#include "json/json_text.hpp"
#include "tk/wort.hpp"

namespace tandrel {

// A JSON value prepared for Tcl without Tcl, so on any thread: the texts of
// all leaves, already in Tcl's internal form, one after another, and the
// nodes in pre-order. Two flat buffers, so that neither building the Tcl
// values nor dropping this costs the UI thread more than one step per value.
struct TclVorlage {
  struct Knoten {
    std::uint32_t anfang = 0;  // leaf: its text in texte
    std::uint32_t laenge = 0;
    std::int32_t kinder = -1;  // list: the number of its elements; leaf: -1
  };
  std::string texte;
  std::vector<Knoten> knoten;
};

// object → dict (members in order), list → list, text → the text, number →
// its JSON text as the sender wrote it, true/false → "true"/"false" (Tcl
// booleans), null → "". Recursive; the reader bounds the depth of every
// outside document.
TclVorlage tcl_vorlage(const JsonRoh& wert);

// The Tcl value of a prepared vorlage; UI thread only.
tk::Wort json_als_tcl(const TclVorlage& vorlage);
tk::Wort json_als_tcl(const JsonRoh& wert);

}  // namespace tandrel
