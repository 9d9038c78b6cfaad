#include "zertifikate.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "service/datei_zugriff.hpp"

namespace tandrel::demo {
namespace {

struct PkeyFrei {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct X509Frei {
  void operator()(X509* p) const { X509_free(p); }
};
struct BioFrei {
  void operator()(BIO* p) const { BIO_free_all(p); }
};
struct BnFrei {
  void operator()(BIGNUM* p) const { BN_free(p); }
};
struct ExtFrei {
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};

using Pkey = std::unique_ptr<EVP_PKEY, PkeyFrei>;
using Zert = std::unique_ptr<X509, X509Frei>;
using Bio = std::unique_ptr<BIO, BioFrei>;

// PEM files of a few kilobytes; anything larger is no file of ours.
constexpr std::size_t MAX_PEM_BYTES = 64 * 1024;

[[noreturn]] void openssl_fehler(const std::string& schritt) {
  std::string text = "Zertifikate: " + schritt + " fehlgeschlagen";
  if (const unsigned long code = ERR_get_error(); code != 0) {
    char puffer[256];
    ERR_error_string_n(code, puffer, sizeof puffer);
    text += ": ";
    text += puffer;
  }
  ERR_clear_error();
  throw std::runtime_error(text);
}

void pruefe(int ergebnis, const char* schritt) {
  if (ergebnis <= 0) openssl_fehler(schritt);
}

Pkey neuer_schluessel() {
  Pkey schluessel(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!schluessel) openssl_fehler("EC-Schlüssel");
  return schluessel;
}

void setze_seriennummer(X509* zert) {
  unsigned char roh[16];
  pruefe(RAND_bytes(roh, sizeof roh), "RAND_bytes");
  // Positive: the top bit of a DER INTEGER marks a negative value.
  roh[0] = static_cast<unsigned char>((roh[0] & 0x7f) | 0x01);
  std::unique_ptr<BIGNUM, BnFrei> zahl(BN_bin2bn(roh, sizeof roh, nullptr));
  if (!zahl || BN_to_ASN1_INTEGER(zahl.get(), X509_get_serialNumber(zert)) == nullptr) {
    openssl_fehler("Seriennummer");
  }
}

void erweitere(X509* zert, X509V3_CTX* ctx, int nid, const char* wert) {
  std::unique_ptr<X509_EXTENSION, ExtFrei> ext(X509V3_EXT_conf_nid(nullptr, ctx, nid, wert));
  if (!ext) openssl_fehler(std::string("Erweiterung ") + OBJ_nid2sn(nid));
  pruefe(X509_add_ext(zert, ext.get(), -1), "X509_add_ext");
}

// aussteller null: self-signed.
Zert neues_zertifikat(EVP_PKEY* schluessel, const char* name_text, X509* aussteller, long sekunden) {
  Zert zert(X509_new());
  if (!zert) openssl_fehler("X509_new");
  pruefe(X509_set_version(zert.get(), X509_VERSION_3), "X509_set_version");
  setze_seriennummer(zert.get());
  // An hour back tolerates a client whose clock runs a little behind.
  if (X509_gmtime_adj(X509_getm_notBefore(zert.get()), -3600) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(zert.get()), sekunden) == nullptr) {
    openssl_fehler("Gültigkeit");
  }
  pruefe(X509_set_pubkey(zert.get(), schluessel), "X509_set_pubkey");
  X509_NAME* name = X509_get_subject_name(zert.get());
  pruefe(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tandrel Demo"),
                                    -1, -1, 0),
         "Name O");
  pruefe(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(name_text), -1,
                                    -1, 0),
         "Name CN");
  pruefe(X509_set_issuer_name(zert.get(), aussteller ? X509_get_subject_name(aussteller) : name), "Aussteller");
  return zert;
}

std::string als_pem(X509* zert) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio) openssl_fehler("BIO_new");
  pruefe(PEM_write_bio_X509(bio.get(), zert), "PEM_write_bio_X509");
  char* daten = nullptr;
  const long laenge = BIO_get_mem_data(bio.get(), &daten);
  return std::string(daten, static_cast<std::size_t>(laenge));
}

std::string als_pem(EVP_PKEY* schluessel) {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio) openssl_fehler("BIO_new");
  pruefe(PEM_write_bio_PrivateKey(bio.get(), schluessel, nullptr, nullptr, 0, nullptr, nullptr),
         "PEM_write_bio_PrivateKey");
  char* daten = nullptr;
  const long laenge = BIO_get_mem_data(bio.get(), &daten);
  return std::string(daten, static_cast<std::size_t>(laenge));
}

void schreibe(const std::filesystem::path& ziel, const std::string& pem, bool geheim) {
  using std::filesystem::perms;
  const perms rechte = geheim ? perms::owner_read | perms::owner_write
                              : perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  if (!datei_atomar_schreiben(ziel, pem, rechte)) {
    throw std::runtime_error("Zertifikate: " + ziel.string() + " nicht schreibbar");
  }
}

std::optional<std::string> lies(const std::filesystem::path& datei) { return datei_lesen_begrenzt(datei, MAX_PEM_BYTES); }

Zert zert_lesen(const std::filesystem::path& datei) {
  const auto pem = lies(datei);
  if (!pem) return nullptr;
  Bio bio(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
  if (!bio) return nullptr;
  return Zert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
}

Pkey schluessel_lesen(const std::filesystem::path& datei) {
  const auto pem = lies(datei);
  if (!pem) return nullptr;
  Bio bio(BIO_new_mem_buf(pem->data(), static_cast<int>(pem->size())));
  if (!bio) return nullptr;
  return Pkey(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
}

bool haelt_bis(X509* zert, std::time_t jetzt, std::chrono::seconds mindestens) {
  std::time_t spaeter = jetzt + static_cast<std::time_t>(mindestens.count());
  return X509_cmp_time(X509_get0_notBefore(zert), &jetzt) < 0 && X509_cmp_time(X509_get0_notAfter(zert), &spaeter) > 0;
}

}  // namespace

ZertifikatsPfade zertifikat_pfade(const std::filesystem::path& daten) {
  return {daten / "ca.pem", daten / "ca.key", daten / "server.pem", daten / "server.key"};
}

void zertifikate_erzeugen(const std::filesystem::path& daten, std::chrono::seconds gueltigkeit) {
  const ZertifikatsPfade p = zertifikat_pfade(daten);
  const long sekunden = static_cast<long>(gueltigkeit.count());

  Pkey ca_schluessel = neuer_schluessel();
  Zert ca = neues_zertifikat(ca_schluessel.get(), "Tandrel Demo-CA", nullptr, sekunden);
  {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, ca.get(), ca.get(), nullptr, nullptr, 0);
    erweitere(ca.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    erweitere(ca.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    erweitere(ca.get(), &ctx, NID_subject_key_identifier, "hash");
    erweitere(ca.get(), &ctx, NID_authority_key_identifier, "keyid:always");
    pruefe(X509_sign(ca.get(), ca_schluessel.get(), EVP_sha256()), "X509_sign");
  }

  Pkey server_schluessel = neuer_schluessel();
  Zert server = neues_zertifikat(server_schluessel.get(), "localhost", ca.get(), sekunden);
  {
    X509V3_CTX ctx;
    X509V3_set_ctx(&ctx, ca.get(), server.get(), nullptr, nullptr, 0);
    erweitere(server.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
    erweitere(server.get(), &ctx, NID_key_usage, "critical,digitalSignature");
    erweitere(server.get(), &ctx, NID_ext_key_usage, "serverAuth");
    erweitere(server.get(), &ctx, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    erweitere(server.get(), &ctx, NID_subject_key_identifier, "hash");
    erweitere(server.get(), &ctx, NID_authority_key_identifier, "keyid:always");
    pruefe(X509_sign(server.get(), ca_schluessel.get(), EVP_sha256()), "X509_sign");
  }

  std::error_code fehler;
  std::filesystem::create_directories(daten, fehler);
  // Keys first: a start that breaks off half-way leaves a set that does not fit
  // together, which the next start notices and replaces.
  schreibe(p.ca_key, als_pem(ca_schluessel.get()), true);
  schreibe(p.ca_pem, als_pem(ca.get()), false);
  schreibe(p.server_key, als_pem(server_schluessel.get()), true);
  schreibe(p.server_pem, als_pem(server.get()), false);
}

bool zertifikate_brauchbar(const std::filesystem::path& daten, std::chrono::seconds mindestens) {
  const ZertifikatsPfade p = zertifikat_pfade(daten);
  const Zert ca = zert_lesen(p.ca_pem);
  const Pkey ca_schluessel = schluessel_lesen(p.ca_key);
  const Zert server = zert_lesen(p.server_pem);
  const Pkey server_schluessel = schluessel_lesen(p.server_key);
  bool gut = ca && ca_schluessel && server && server_schluessel;
  if (gut) {
    const std::time_t jetzt = std::time(nullptr);
    gut = X509_check_private_key(ca.get(), ca_schluessel.get()) == 1 &&
          X509_check_private_key(server.get(), server_schluessel.get()) == 1 &&
          X509_verify(server.get(), X509_get0_pubkey(ca.get())) == 1 &&
          X509_check_ip_asc(server.get(), "127.0.0.1", 0) == 1 &&
          X509_check_host(server.get(), "localhost", 0, 0, nullptr) == 1 && haelt_bis(ca.get(), jetzt, mindestens) &&
          haelt_bis(server.get(), jetzt, mindestens);
  }
  // The checks above leave reasons on OpenSSL's error queue of this thread.
  ERR_clear_error();
  return gut;
}

ZertifikatsPfade zertifikate_bereitstellen(const std::filesystem::path& daten) {
  if (!zertifikate_brauchbar(daten, ZERTIFIKAT_RESTLAUFZEIT)) zertifikate_erzeugen(daten, ZERTIFIKAT_GUELTIGKEIT);
  return zertifikat_pfade(daten);
}

}  // namespace tandrel::demo
