#pragma once
// Lets go of large Tcl values a slice at a time. A value of megabytes that no
// one else holds would otherwise be freed in one step of the UI thread, about
// as long as it took to build. UI thread only.

#include <cstddef>
#include <vector>

#include "tk/wort.hpp"

struct Tcl_Obj;

namespace tandrel::tk {

class TclAbbau {
 public:
  TclAbbau() = default;
  // What is left is freed at once.
  ~TclAbbau();
  TclAbbau(const TclAbbau&) = delete;
  TclAbbau& operator=(const TclAbbau&) = delete;

  // Takes the value: taken apart here once this is its last holder, or only
  // let go while others still hold it.
  void hinzu(const Wort& wert);
  // Goes on for at most `schritte` steps (one per value freed or let go,
  // lists from their end, dicts from their start) and takes the steps done
  // off them; true once nothing is left.
  bool weiter(std::size_t& schritte);
  bool leer() const { return stapel_.empty(); }

 private:
  // Each with a reference of ours; the top is taken apart first.
  std::vector<Tcl_Obj*> stapel_;
};

}  // namespace tandrel::tk
