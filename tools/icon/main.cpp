// Writes the program's icon for the desktop's icon theme: the window icon's
// drawing as PNG files of 32, 64, 128 and 256 pixels (through Tk's photo
// images, so it needs a display) and as an SVG; and for Windows as
// tandrel.ico, whose entries are PNGs of 16 to 256 pixels, which every
// Windows since Vista reads.
// Argument: the folder to write into (desktop/icons/ of the repository).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/fenster_icon.hpp"

namespace {

constexpr int ICO_SEITEN[] = {16, 24, 32, 48, 64, 256};

std::string datei_bytes(const std::filesystem::path& datei) {
  std::ifstream in(datei, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) throw std::runtime_error(datei.string() + " lässt sich nicht lesen");
  return bytes.str();
}

void klein_endian(std::string& aus, std::uint32_t wert, int bytes) {
  for (int i = 0; i < bytes; ++i) aus += static_cast<char>((wert >> (8 * i)) & 0xff);
}

// The ICO layout: a 6-byte header, one 16-byte directory entry per image,
// then the images in the same order. A side of 256 is written as 0.
std::string ico_datei(const std::vector<std::pair<int, std::string>>& bilder) {
  std::string ico;
  klein_endian(ico, 0, 2);
  klein_endian(ico, 1, 2);
  klein_endian(ico, static_cast<std::uint32_t>(bilder.size()), 2);
  std::uint32_t stelle = static_cast<std::uint32_t>(6 + 16 * bilder.size());
  for (const auto& [seite, png] : bilder) {
    klein_endian(ico, static_cast<std::uint32_t>(seite % 256), 1);
    klein_endian(ico, static_cast<std::uint32_t>(seite % 256), 1);
    klein_endian(ico, 0, 1);   // no palette
    klein_endian(ico, 0, 1);   // reserved
    klein_endian(ico, 1, 2);   // planes
    klein_endian(ico, 32, 2);  // bits per pixel
    klein_endian(ico, static_cast<std::uint32_t>(png.size()), 4);
    klein_endian(ico, stelle, 4);
    stelle += static_cast<std::uint32_t>(png.size());
  }
  for (const auto& bild : bilder) ico += bild.second;
  return ico;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "Aufruf: %s ZIELORDNER\n", argv[0]);
    return 2;
  }
  const std::filesystem::path ziel = argv[1];
  try {
    auto tk = tandrel::tk::TkLayer::starten("tandrelicon");
    for (int zoom : {1, 2, 4, 8}) {
      const int seite = tandrel::ICON_GROESSE * zoom;
      std::string bild = tandrel::fenster_icon_malen(*tk, zoom);
      tk->rufe({bild, "write", (ziel / (std::to_string(seite) + ".png")).string(), "-format", "png"});
    }
    // Tk hands out a PNG only as a file; the sizes the theme lacks pass
    // through a scratch file beside the others.
    std::vector<std::pair<int, std::string>> bilder;
    for (int seite : ICO_SEITEN) {
      const auto png = ziel / (".ico-" + std::to_string(seite) + ".png");
      std::string bild = tandrel::fenster_icon_in_groesse(*tk, seite);
      tk->rufe({bild, "write", png.string(), "-format", "png"});
      bilder.emplace_back(seite, datei_bytes(png));
      std::filesystem::remove(png);
    }
    std::ofstream ico(ziel / "tandrel.ico", std::ios::binary);
    ico << ico_datei(bilder);
    ico.close();
    if (!ico) throw std::runtime_error((ziel / "tandrel.ico").string() + " lässt sich nicht schreiben");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tandrel-icon: %s\n", e.what());
    return 1;
  }
  std::ofstream svg(ziel / "icon.svg", std::ios::binary);
  svg << tandrel::fenster_icon_svg();
  svg.close();
  if (!svg) {
    std::fprintf(stderr, "tandrel-icon: %s/icon.svg lässt sich nicht schreiben\n", ziel.string().c_str());
    return 1;
  }
  return 0;
}
