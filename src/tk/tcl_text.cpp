#include "tk/tcl_text.hpp"

#include <mutex>

namespace tandrel::tk {
namespace {

// Encodings are process-wide in Tcl; the utf-8 one is fetched once and kept.
Tcl_Encoding utf8_encoding() {
  static Tcl_Encoding enc = [] {
    Tcl_FindExecutable(nullptr);
    return Tcl_GetEncoding(nullptr, "utf-8");
  }();
  return enc;
}

}  // namespace

Tcl_Obj* nach_tcl(std::string_view utf8) {
  Tcl_DString ds;
  Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), static_cast<int>(utf8.size()), &ds);
  Tcl_Obj* obj = Tcl_NewStringObj(Tcl_DStringValue(&ds), Tcl_DStringLength(&ds));
  Tcl_DStringFree(&ds);
  return obj;
}

std::string von_tcl_text(const char* tcl_utf, int laenge) {
  Tcl_DString ds;
  Tcl_UtfToExternalDString(utf8_encoding(), tcl_utf, laenge, &ds);
  std::string out(Tcl_DStringValue(&ds), static_cast<std::size_t>(Tcl_DStringLength(&ds)));
  Tcl_DStringFree(&ds);
  return out;
}

std::string von_tcl(Tcl_Obj* obj) {
  int laenge = 0;
  const char* text = Tcl_GetStringFromObj(obj, &laenge);
  return von_tcl_text(text, laenge);
}

}  // namespace tandrel::tk
