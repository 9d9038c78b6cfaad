// Writes the program's icon for the desktop's icon theme: the window icon's
// drawing as PNG files of 32, 64, 128 and 256 pixels (through Tk's photo
// images, so it needs a display) and as an SVG.
// Argument: the folder to write into (desktop/icons/ of the repository).

#include <cstdio>
#include <fstream>
#include <string>

#include "app/fenster_icon.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: %s ZIELORDNER\n", argv[0]);
    return 2;
  }
  const std::string ziel = argv[1];
  try {
    auto tk = tandrel::tk::TkLayer::starten("tandrelicon");
    for (int zoom : {1, 2, 4, 8}) {
      const int seite = tandrel::ICON_GROESSE * zoom;
      std::string bild = tandrel::fenster_icon_malen(*tk, zoom);
      tk->rufe({bild, "write", ziel + "/" + std::to_string(seite) + ".png", "-format", "png"});
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tandrel-icon: %s\n", e.what());
    return 1;
  }
  std::ofstream svg(ziel + "/icon.svg", std::ios::binary);
  svg << tandrel::fenster_icon_svg();
  svg.close();
  if (!svg) {
    std::fprintf(stderr, "tandrel-icon: %s/icon.svg lässt sich nicht schreiben\n", ziel.c_str());
    return 1;
  }
  return 0;
}
