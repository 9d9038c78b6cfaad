#include "support/test_ca.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdlib.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace tandrel::test {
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

// Turns the most recent OpenSSL error into an exception that names the failed step,
// so a broken test setup says where it broke instead of failing later in a handshake.
[[noreturn]] void openssl_fehler(const std::string& schritt) {
  std::string text = "test_ca: " + schritt + " failed";
  unsigned long code = ERR_get_error();
  if (code != 0) {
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
  // EC P-256 keeps generation in the millisecond range; every test process that
  // touches TLS pays for it once.
  Pkey schluessel(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!schluessel) openssl_fehler("EC key generation");
  return schluessel;
}

void setze_zufallsseriennummer(X509* zert) {
  unsigned char roh[16];
  pruefe(RAND_bytes(roh, sizeof roh), "RAND_bytes");
  // A positive serial number: the top bit of a DER INTEGER marks a negative value.
  roh[0] &= 0x7f;
  roh[0] |= 0x01;
  std::unique_ptr<BIGNUM, BnFrei> zahl(BN_bin2bn(roh, sizeof roh, nullptr));
  if (!zahl) openssl_fehler("BN_bin2bn");
  if (BN_to_ASN1_INTEGER(zahl.get(), X509_get_serialNumber(zert)) == nullptr) {
    openssl_fehler("BN_to_ASN1_INTEGER");
  }
}

void fuege_erweiterung_an(X509* zert, X509V3_CTX* ctx, int nid, const char* wert) {
  std::unique_ptr<X509_EXTENSION, ExtFrei> ext(X509V3_EXT_conf_nid(nullptr, ctx, nid, wert));
  if (!ext) openssl_fehler(std::string("extension ") + OBJ_nid2sn(nid) + "=" + wert);
  pruefe(X509_add_ext(zert, ext.get(), -1), "X509_add_ext");
}

// Fills in everything both kinds of certificate share. When aussteller is null the
// certificate is self-signed and names itself as its issuer.
Zert neues_zertifikat(EVP_PKEY* schluessel, const char* common_name, X509* aussteller, long gueltig_sekunden) {
  Zert zert(X509_new());
  if (!zert) openssl_fehler("X509_new");
  pruefe(X509_set_version(zert.get(), X509_VERSION_3), "X509_set_version");
  setze_zufallsseriennummer(zert.get());
  // Starting an hour in the past tolerates small clock differences between the
  // moment of generation and the verifying client.
  if (X509_gmtime_adj(X509_getm_notBefore(zert.get()), -3600) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(zert.get()), gueltig_sekunden) == nullptr) {
    openssl_fehler("X509_gmtime_adj");
  }
  pruefe(X509_set_pubkey(zert.get(), schluessel), "X509_set_pubkey");

  X509_NAME* name = X509_get_subject_name(zert.get());
  pruefe(X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tandrel Test"), -1,
                                    -1, 0),
         "X509_NAME_add_entry_by_txt O");
  pruefe(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name), -1,
                                    -1, 0),
         "X509_NAME_add_entry_by_txt CN");
  X509_NAME* aussteller_name = aussteller != nullptr ? X509_get_subject_name(aussteller) : name;
  pruefe(X509_set_issuer_name(zert.get(), aussteller_name), "X509_set_issuer_name");
  return zert;
}

void unterschreibe(X509* zert, EVP_PKEY* schluessel) { pruefe(X509_sign(zert, schluessel, EVP_sha256()), "X509_sign"); }

Zert neue_ca(EVP_PKEY* schluessel, const char* common_name) {
  Zert ca = neues_zertifikat(schluessel, common_name, nullptr, 30L * 24 * 3600);
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, ca.get(), ca.get(), nullptr, nullptr, 0);
  fuege_erweiterung_an(ca.get(), &ctx, NID_basic_constraints, "critical,CA:TRUE");
  fuege_erweiterung_an(ca.get(), &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
  fuege_erweiterung_an(ca.get(), &ctx, NID_subject_key_identifier, "hash");
  fuege_erweiterung_an(ca.get(), &ctx, NID_authority_key_identifier, "keyid:always");
  unterschreibe(ca.get(), schluessel);
  return ca;
}

Zert neues_server_zertifikat(EVP_PKEY* schluessel, X509* ca, EVP_PKEY* ca_schluessel) {
  Zert zert = neues_zertifikat(schluessel, "localhost", ca, 10L * 24 * 3600);
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, ca, zert.get(), nullptr, nullptr, 0);
  fuege_erweiterung_an(zert.get(), &ctx, NID_basic_constraints, "critical,CA:FALSE");
  fuege_erweiterung_an(zert.get(), &ctx, NID_key_usage, "critical,digitalSignature");
  fuege_erweiterung_an(zert.get(), &ctx, NID_ext_key_usage, "serverAuth");
  fuege_erweiterung_an(zert.get(), &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  fuege_erweiterung_an(zert.get(), &ctx, NID_subject_key_identifier, "hash");
  fuege_erweiterung_an(zert.get(), &ctx, NID_authority_key_identifier, "keyid:always");
  unterschreibe(zert.get(), ca_schluessel);
  return zert;
}

std::unique_ptr<BIO, BioFrei> oeffne_zum_schreiben(const std::filesystem::path& pfad) {
  std::unique_ptr<BIO, BioFrei> bio(BIO_new_file(pfad.c_str(), "w"));
  if (!bio) openssl_fehler("opening " + pfad.string());
  return bio;
}

void schreibe_zertifikat(const std::filesystem::path& pfad, X509* zert) {
  auto bio = oeffne_zum_schreiben(pfad);
  pruefe(PEM_write_bio_X509(bio.get(), zert), "PEM_write_bio_X509");
  pruefe(BIO_flush(bio.get()), "BIO_flush");
}

void schreibe_schluessel(const std::filesystem::path& pfad, EVP_PKEY* schluessel) {
  auto bio = oeffne_zum_schreiben(pfad);
  pruefe(PEM_write_bio_PrivateKey(bio.get(), schluessel, nullptr, nullptr, 0, nullptr, nullptr),
         "PEM_write_bio_PrivateKey");
  pruefe(BIO_flush(bio.get()), "BIO_flush");
}

std::filesystem::path neuer_ordner() {
  std::string muster = (std::filesystem::temp_directory_path() / "tandrel-certs-XXXXXX").string();
  if (mkdtemp(muster.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "test_ca: mkdtemp " + muster);
  }
  return muster;
}

// Owns the generated folder for the rest of the process and removes it at exit, so
// repeated test runs do not pile up key material in the temporary directory.
struct ZertifikatsOrdner {
  TestZertifikate zertifikate;

  ZertifikatsOrdner() {
    zertifikate.ordner = neuer_ordner();
    try {
      erzeuge();
    } catch (...) {
      std::error_code ignoriert;
      std::filesystem::remove_all(zertifikate.ordner, ignoriert);
      throw;
    }
  }

  ~ZertifikatsOrdner() {
    std::error_code ignoriert;
    std::filesystem::remove_all(zertifikate.ordner, ignoriert);
  }

  ZertifikatsOrdner(const ZertifikatsOrdner&) = delete;
  ZertifikatsOrdner& operator=(const ZertifikatsOrdner&) = delete;

  void erzeuge() {
    const auto& ordner = zertifikate.ordner;
    zertifikate.ca_pem = ordner / "ca.pem";
    zertifikate.server_cert_pem = ordner / "server-cert.pem";
    zertifikate.server_key_pem = ordner / "server-key.pem";
    zertifikate.fremd_ca_pem = ordner / "fremd-ca.pem";

    Pkey ca_schluessel = neuer_schluessel();
    Zert ca = neue_ca(ca_schluessel.get(), "Tandrel Test-CA");
    Pkey server_schluessel = neuer_schluessel();
    Zert server = neues_server_zertifikat(server_schluessel.get(), ca.get(), ca_schluessel.get());
    Pkey fremd_schluessel = neuer_schluessel();
    Zert fremd_ca = neue_ca(fremd_schluessel.get(), "Tandrel Fremd-CA");

    schreibe_zertifikat(zertifikate.ca_pem, ca.get());
    schreibe_zertifikat(zertifikate.server_cert_pem, server.get());
    schreibe_schluessel(zertifikate.server_key_pem, server_schluessel.get());
    schreibe_zertifikat(zertifikate.fremd_ca_pem, fremd_ca.get());
  }
};

}  // namespace

const TestZertifikate& test_zertifikate() {
  // A function-local static gives once-only, thread-safe initialisation; if the
  // constructor throws, the next caller tries again.
  static const ZertifikatsOrdner ordner;
  return ordner.zertifikate;
}

}  // namespace tandrel::test
