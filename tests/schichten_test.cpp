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

// What each folder may include besides itself.
const std::map<std::string, std::set<std::string>> ERLAUBT = {
    {"text", {}},
    {"service", {"text"}},
    {"tk", {"text"}},
    {"gemeinsam", {"text", "service", "tk"}},
    {"views", {"text", "service", "tk", "gemeinsam"}},
    {"commands", {"text", "service", "tk", "gemeinsam"}},
    {"plugins", {"text", "service", "tk", "gemeinsam"}},
    {"settings", {"text", "service", "tk", "gemeinsam"}},
    {"app", {"text", "service", "tk", "gemeinsam", "views", "commands", "plugins", "settings"}},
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
  EXPECT_TRUE(gesehen.contains("app") && gesehen.contains("views") && gesehen.contains("gemeinsam"));
}

}  // namespace
