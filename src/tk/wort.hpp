#pragma once
// One word of a Tk call. A word is a finished Tcl object: whatever a text holds
// (brackets, dollars, braces, backslashes) is never parsed as script.

#include <string>
#include <string_view>
#include <vector>

struct Tcl_Obj;

namespace tandrel::tk {

class Wort {
 public:
  Wort(const char* text);
  Wort(std::string_view text);
  Wort(const std::string& text);
  Wort(int zahl);
  Wort(long zahl);
  Wort(unsigned long zahl);
  Wort(long long zahl);
  Wort(double zahl);
  // A Tcl list of words, e.g. the pair of a "-pady {16 6}" option.
  static Wort liste(std::initializer_list<Wort> woerter);
  static Wort liste(const std::vector<Wort>& woerter);
  // Takes a reference to an object that Tcl handed over (a command's argument).
  static Wort von_obj(Tcl_Obj* obj) { return Wort(obj); }

  Wort(const Wort& anderes);
  Wort& operator=(const Wort& anderes);
  ~Wort();

  Tcl_Obj* obj() const { return obj_; }

 private:
  explicit Wort(Tcl_Obj* obj);
  Tcl_Obj* obj_;
};

using Woerter = std::vector<Wort>;

}  // namespace tandrel::tk
