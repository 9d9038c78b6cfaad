// The folders under src/ depend in one direction only: a folder includes
// headers of its own and of the layers below it, never of a layer above or of
// a sibling feature. A new include across that line fails here, before it
// grows into a loop.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// What each folder may include besides itself (src/CMakeLists.txt links the
// same table, so the build refuses a wrong include too).
const std::set<std::string> MERKMALE_UNTEN = {"text", "json", "files", "tk", "service", "history", "notify", "ui"};
const std::map<std::string, std::set<std::string>> ERLAUBT = {
    {"text", {}},
    {"json", {"text"}},
    {"files", {"json", "text"}},
    {"tk", {"text"}},
    {"service", {"json", "files", "text"}},
    {"history", {"files", "json", "text"}},
    {"notify", {"text"}},
    {"ui", {"text", "json", "files", "service", "tk"}},
    {"views", MERKMALE_UNTEN},
    {"commands", MERKMALE_UNTEN},
    {"plugins", MERKMALE_UNTEN},
    {"settings", MERKMALE_UNTEN},
    {"app",
     {"text", "json", "files", "tk", "service", "history", "notify", "ui", "views", "commands", "plugins", "settings"}},
};

TEST(SchichtenTest, JederOrdnerBindetNurSichUndTiefereSchichtenEin) {
  const fs::path src = fs::path(TANDREL_QUELLORDNER) / "src";
  const std::regex einbindung(R"(^\s*#\s*include\s*"([^/"]+)/)");
  std::set<std::string> gesehen;
  for (const auto& eintrag : fs::recursive_directory_iterator(src)) {
    if (!eintrag.is_regular_file()) continue;
    const auto endung = eintrag.path().extension();
    if (endung != ".cpp" && endung != ".hpp") continue;
    const std::string ordner = fs::relative(eintrag.path(), src).begin()->string();
    gesehen.insert(ordner);
    const auto erlaubt = ERLAUBT.find(ordner);
    ASSERT_NE(erlaubt, ERLAUBT.end()) << "Ordner ohne Schicht: src/" << ordner;
    std::ifstream ein(eintrag.path());
    std::string zeile;
    for (int nummer = 1; std::getline(ein, zeile); ++nummer) {
      std::smatch treffer;
      if (!std::regex_search(zeile, treffer, einbindung)) continue;
      const std::string ziel = treffer[1];
      // Folders that are not layers (generated headers) are not checked.
      if (ziel == ordner || !ERLAUBT.contains(ziel)) continue;
      EXPECT_TRUE(erlaubt->second.contains(ziel))
          << fs::relative(eintrag.path(), src).string() << ":" << nummer << " bindet " << ziel << "/ ein";
    }
  }
  // Guards against a wrong source path, which would pass with nothing read.
  EXPECT_TRUE(gesehen.contains("app") && gesehen.contains("views") && gesehen.contains("ui"));
}

// Tcl, Tk and Xlib define macros (None, Status, Bool) and types that stay
// behind the toolkit layer: only src/tk includes their headers.
TEST(SchichtenTest, NurDieToolkitSchichtBindetTclTkUndX11Ein) {
  const fs::path src = fs::path(TANDREL_QUELLORDNER) / "src";
  const std::regex einbindung(R"(^\s*#\s*include\s*<(tcl\.h|tk\.h|X11/[^>]*)>)");
  std::size_t in_tk = 0;
  for (const auto& eintrag : fs::recursive_directory_iterator(src)) {
    if (!eintrag.is_regular_file()) continue;
    const auto endung = eintrag.path().extension();
    if (endung != ".cpp" && endung != ".hpp") continue;
    const fs::path relativ = fs::relative(eintrag.path(), src);
    const bool tk = relativ.begin()->string() == "tk";
    std::ifstream ein(eintrag.path());
    std::string zeile;
    for (int nummer = 1; std::getline(ein, zeile); ++nummer) {
      std::smatch treffer;
      if (!std::regex_search(zeile, treffer, einbindung)) continue;
      if (tk) {
        ++in_tk;
        continue;
      }
      ADD_FAILURE() << relativ.string() << ":" << nummer << " bindet <" << treffer[1] << "> ein";
    }
  }
  // Guards against a wrong pattern, which would pass with nothing found.
  EXPECT_GT(in_tk, 0u);
}

}  // namespace
