#include "service/poll_snapshot.hpp"

#include <cstring>
#include <new>

#include "files/openssl_api.hpp"
#include "files/pruefsumme.hpp"

namespace tandrel {
namespace {

// Takes the text rendering in blocks straight into the digest: the text of a
// document of megabytes is never built whole, which costs as much as the digest.
class DigestAusgabe final : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  explicit DigestAusgabe(EVP_MD_CTX* ctx) : ctx_(ctx) {}
  void write_character(char c) override {
    if (n_ == sizeof puffer_) leeren();
    puffer_[n_++] = c;
  }
  void write_characters(const char* s, std::size_t laenge) override {
    if (n_ + laenge > sizeof puffer_) {
      leeren();
      if (laenge >= sizeof puffer_) {
        openssl().digest_update(ctx_, s, laenge);
        return;
      }
    }
    std::memcpy(puffer_ + n_, s, laenge);
    n_ += laenge;
  }
  void leeren() {
    if (n_ > 0) openssl().digest_update(ctx_, puffer_, n_);
    n_ = 0;
  }

 private:
  EVP_MD_CTX* ctx_;
  char puffer_[1 << 16];
  std::size_t n_ = 0;
};

std::string als_hex(EVP_MD_CTX* ctx) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int laenge = 0;
  openssl().digest_final(ctx, digest, &laenge);
  static const char* HEX = "0123456789abcdef";
  std::string hex;
  hex.reserve(2 * laenge);
  for (unsigned int i = 0; i < laenge; ++i) {
    hex.push_back(HEX[digest[i] >> 4]);
    hex.push_back(HEX[digest[i] & 0xf]);
  }
  return hex;
}

using DigestKontext = std::unique_ptr<EVP_MD_CTX, decltype(OpensslApi::md_ctx_free)>;

DigestKontext sha256_beginnen() {
  const OpensslApi& o = openssl();
  DigestKontext ctx(o.md_ctx_new(), o.md_ctx_free);
  if (!ctx || o.digest_init(ctx.get(), o.sha256(), nullptr) != 1) throw std::bad_alloc();
  return ctx;
}

std::shared_ptr<PollDokument> vorbereiten_ohne_signatur(Json& wert) {
  auto d = std::make_shared<PollDokument>();
  d->vorhanden = wert.is_object() && !wert.empty();
  if (wert.is_object()) {
    auto it = wert.find("macher");
    // Anything but a list counts as no makers: the pool view only reads lists.
    if (it != wert.end() && it->is_array()) d->macher = *it;
  }
  d->macher_signatur = signatur_von(d->macher);
  return d;
}

}  // namespace

std::string signatur_von(const Json& wert) {
  DigestKontext ctx = sha256_beginnen();
  auto ausgabe = std::make_shared<DigestAusgabe>(ctx.get());
  // The same rendering as dump() without indentation, invalid UTF-8 replaced.
  nlohmann::detail::serializer<Json> schreiber(ausgabe, ' ', Json::error_handler_t::replace);
  schreiber.dump(wert, false, false, 0);
  ausgabe->leeren();
  return als_hex(ctx.get());
}

DokumentPtr dokument_vorbereiten(Json wert) {
  std::shared_ptr<PollDokument> d = vorbereiten_ohne_signatur(wert);
  d->signatur = signatur_von(wert);
  d->wert = std::move(wert);
  return d;
}

DokumentPtr dokument_vorbereiten(Json wert, std::string_view bytes) {
  std::shared_ptr<PollDokument> d = vorbereiten_ohne_signatur(wert);
  const std::string digest = sha256_hex(bytes);
  if (digest.empty()) throw std::bad_alloc();
  // Apart from every value's signature: "b" and the digest's hex digits.
  d->signatur = "b" + digest;
  d->wert = std::move(wert);
  return d;
}

}  // namespace tandrel
