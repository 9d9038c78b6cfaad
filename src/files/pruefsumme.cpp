#include "files/pruefsumme.hpp"

#include <openssl/evp.h>

#include <memory>

namespace tandrel {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &laenge) != 1) {
    // An empty text matches no expected digest, so an update is refused.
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

}  // namespace tandrel
