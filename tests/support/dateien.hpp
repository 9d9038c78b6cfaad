#pragma once
// Whole files for tests: read as bytes, or written with their folders.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tandrel::test {

// The file's bytes; empty when it cannot be read.
inline std::string datei_inhalt(const std::filesystem::path& datei) {
  std::ifstream ein(datei, std::ios::binary);
  return {std::istreambuf_iterator<char>(ein), {}};
}

inline void datei_schreiben(const std::filesystem::path& datei, const std::string& inhalt) {
  std::filesystem::create_directories(datei.parent_path());
  std::ofstream(datei, std::ios::binary) << inhalt;
}

}  // namespace tandrel::test
