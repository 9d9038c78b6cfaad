#include "exe_datei.hpp"

#include <openssl/evp.h>

#include <stdexcept>

#include "files/datei_zugriff.hpp"

namespace tandrel::demo {

std::string platzhalter_exe() {
  std::string text =
      "#!/bin/sh\n"
      "# Platzhalter des Tandrel-Demo-Dienstes, kein echtes Programm.\n"
      "echo 'Tandrel Demo: Das Update hat nur einen Platzhalter geliefert.'\n"
      "exit 0\n";
  const std::string zeile = "# ............................................................................\n";
  while (text.size() + zeile.size() <= PLATZHALTER_BYTES) text += zeile;
  text.append(PLATZHALTER_BYTES - text.size() - 1, '#');
  text += '\n';
  return text;
}

std::optional<std::string> exe_lesen(const std::filesystem::path& datei) {
  return datei_lesen_begrenzt(datei, MAX_EXE_BYTES);
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &laenge, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 fehlgeschlagen");
  }
  static constexpr char ziffern[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < laenge; ++i) {
    hex += ziffern[digest[i] >> 4];
    hex += ziffern[digest[i] & 0xF];
  }
  return hex;
}

}  // namespace tandrel::demo
