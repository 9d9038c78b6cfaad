#include "service/pem_zertifikate.hpp"

#include <climits>

#include "files/openssl_api.hpp"

namespace tandrel {
namespace {

// Without a callback OpenSSL would ask for a pass phrase on the terminal.
int pem_kein_kennwort(char*, int, int, void*) { return 0; }

}  // namespace

std::size_t pem_zertifikate_lesen(std::string_view pem, const std::function<void(X509*)>& je_zertifikat) {
  static constexpr std::string_view ANFANG = "-----BEGIN ";
  static constexpr std::string_view ENDE = "-----END ";
  const OpensslApi& o = openssl();
  std::size_t anzahl = 0;
  std::size_t pos = 0;
  // Each block runs from the last begin line before an end line to that end
  // line, so a block that lost its end line does not swallow the next one.
  // Every search looks only at the text after the previous block: linear time.
  while (pos < pem.size()) {
    const std::size_t ende = pem.find(ENDE, pos);
    if (ende == std::string_view::npos) break;
    const std::size_t zeilenende = pem.find('\n', ende);
    const std::size_t weiter = zeilenende == std::string_view::npos ? pem.size() : zeilenende + 1;
    const std::size_t anfang = pem.substr(pos, ende - pos).rfind(ANFANG);
    if (anfang != std::string_view::npos && weiter - (pos + anfang) <= static_cast<std::size_t>(INT_MAX)) {
      const std::string_view block = pem.substr(pos + anfang, weiter - (pos + anfang));
      if (BIO* bio = o.bio_new_mem_buf(block.data(), static_cast<int>(block.size()))) {
        if (X509* zertifikat = o.pem_read_bio_x509(bio, nullptr, &pem_kein_kennwort, nullptr)) {
          ++anzahl;
          je_zertifikat(zertifikat);
          o.x509_free(zertifikat);
        }
        o.bio_free(bio);
      }
    }
    pos = weiter;
  }
  o.err_clear_error();
  return anzahl;
}

}  // namespace tandrel
