// The history's files on Windows: the folder under %LOCALAPPDATA% inherits the
// profile's access rights, which keep other users out, so the folder is only
// created and the files keep what they inherit.

#include <system_error>

#include "history/verlauf_intern.hpp"

namespace tandrel {
namespace fs = std::filesystem;
namespace verlauf_intern {

Nebendatei nebendatei(const fs::path& datei, const char* endung) {
  Nebendatei n;
  // Appended to the path, not to its narrow text, which would lose what the
  // code page cannot hold.
  fs::path neben = datei;
  neben += endung;
  std::error_code fehler;
  const auto status = fs::symlink_status(neben, fehler);
  if (fehler || !fs::exists(status)) return n;
  if (!fs::is_regular_file(status)) {
    n.art = Nebendatei::fremd;
  } else {
    n.art = fs::file_size(neben, fehler) > 0 ? Nebendatei::mit_inhalt : Nebendatei::leer;
  }
  return n;
}

bool ordner_anlegen(const fs::path& ordner, std::string& grund) {
  if (ordner.empty()) return true;
  std::error_code fehler;
  fs::create_directories(ordner, fehler);
  if (fehler) grund = fehler.message();
  return !fehler;
}

bool datei_anlegen(const fs::path&, std::string&) { return true; }

void nebendateien_schuetzen(const fs::path&) {}

}  // namespace verlauf_intern
}  // namespace tandrel
