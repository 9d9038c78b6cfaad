// What the file access does alike on every platform; its system calls are in
// datei_zugriff_posix.cpp and datei_zugriff_windows.cpp.

#include "files/datei_zugriff.hpp"

#include <system_error>

#include "files/datei_zugriff_intern.hpp"

namespace tandrel {

namespace datei_intern {

std::filesystem::path ordner_von(const std::filesystem::path& datei) {
  std::filesystem::path ordner = datei.parent_path();
  return ordner.empty() ? std::filesystem::path(".") : ordner;
}

}  // namespace datei_intern

Endpfad verknuepfungen_folgen(const std::filesystem::path& pfad) {
  namespace fs = std::filesystem;
  constexpr int max_verknuepfungen = 40;
  try {
    fs::path jetzt = pfad;
    for (int schritt = 0; schritt <= max_verknuepfungen; ++schritt) {
      std::error_code code;
      const fs::file_status status = fs::symlink_status(jetzt, code);
      if (status.type() != fs::file_type::symlink) {
        // What else goes wrong here (no access, a missing folder) the write itself reports.
        if (schritt > 0 && status.type() == fs::file_type::not_found &&
            !fs::is_directory(datei_intern::ordner_von(jetzt), code)) {
          return {jetzt, EndpfadFehler::ziel_ordner_fehlt};
        }
        return {jetzt, EndpfadFehler::keiner};
      }
      const fs::path ziel = fs::read_symlink(jetzt, code);
      if (code || ziel.empty()) {
        return {pfad, EndpfadFehler::unlesbar};
      }
      jetzt = ziel.is_absolute() ? ziel : datei_intern::ordner_von(jetzt) / ziel;
    }
    return {pfad, EndpfadFehler::kreis};
  } catch (...) {
    return {pfad, EndpfadFehler::unlesbar};
  }
}

}  // namespace tandrel
