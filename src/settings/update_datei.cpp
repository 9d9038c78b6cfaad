#include "settings/update_datei.hpp"

#include <openssl/evp.h>

#include <memory>
#include <system_error>

#include "service/datei_zugriff.hpp"

namespace tandrel {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &laenge) != 1) {
    // An empty text matches no expected digest, so the update is refused.
    return {};
  }
  static constexpr char HEX[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(laenge * 2);
  for (unsigned int i = 0; i < laenge; ++i) {
    hex.push_back(HEX[digest[i] >> 4]);
    hex.push_back(HEX[digest[i] & 0x0f]);
  }
  return hex;
}

void neu_entfernen(const std::filesystem::path& neu) {
  std::error_code fehler;
  std::filesystem::remove(neu, fehler);
}

std::optional<std::string> update_pruefen_und_schreiben(std::string_view bytes, const std::string& erwartet,
                                                        const std::filesystem::path& neu) {
  std::optional<std::string> fehler;
  if (bytes.size() < MIN_UPDATE_BYTES) {
    fehler = "Download zu klein";
  } else if (const std::string ist = sha256_hex(bytes); erwartet.empty() || ist.empty() || ist != erwartet) {
    fehler = "Prüfsumme stimmt nicht — Update verworfen";
  } else {
    using std::filesystem::perms;
    const perms ausfuehrbar = perms::owner_all | perms::group_read | perms::group_exec | perms::others_read |
                              perms::others_exec;
    if (!datei_atomar_schreiben(neu, bytes, ausfuehrbar)) fehler = "Datei nicht schreibbar: " + neu.filename().string();
  }
  if (fehler) neu_entfernen(neu);
  return fehler;
}

}  // namespace tandrel
