#include "files/pruefsumme.hpp"

#include <memory>
#include <stdexcept>

#include "files/openssl_api.hpp"

namespace tandrel {

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  // An empty text matches no expected digest, so an update is refused; so is
  // one checked without OpenSSL.
  const OpensslApi* o = nullptr;
  try {
    o = &openssl();
  } catch (const std::runtime_error&) {
    return {};
  }
  std::unique_ptr<EVP_MD_CTX, decltype(o->md_ctx_free)> ctx(o->md_ctx_new(), o->md_ctx_free);
  if (!ctx || o->digest_init(ctx.get(), o->sha256(), nullptr) != 1 ||
      o->digest_update(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      o->digest_final(ctx.get(), digest, &laenge) != 1) {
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
