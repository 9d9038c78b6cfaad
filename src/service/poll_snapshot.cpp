#include "service/poll_snapshot.hpp"

#include <openssl/evp.h>

namespace tandrel {

std::string signatur_von(const Json& wert) {
  std::string text = wert.dump(-1, ' ', false, Json::error_handler_t::replace);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  EVP_Digest(text.data(), text.size(), digest, &laenge, EVP_sha256(), nullptr);
  static const char* HEX = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * laenge);
  for (unsigned int i = 0; i < laenge; ++i) {
    hex.push_back(HEX[digest[i] >> 4]);
    hex.push_back(HEX[digest[i] & 0xf]);
  }
  return hex;
}

DokumentPtr dokument_vorbereiten(Json wert) {
  auto d = std::make_shared<PollDokument>();
  d->vorhanden = wert.is_object() && !wert.empty();
  if (wert.is_object()) {
    auto it = wert.find("macher");
    // Anything but a list counts as no makers: the pool view only reads lists.
    if (it != wert.end() && it->is_array()) d->macher = *it;
  }
  d->macher_signatur = signatur_von(d->macher);
  d->signatur = signatur_von(wert);
  d->wert = std::move(wert);
  return d;
}

}  // namespace tandrel
