#include "zertifizierungsstelle.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <climits>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>

namespace tandrel::zertifikate {

void SchluesselFrei::operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
void ZertifikatFrei::operator()(X509* p) const { X509_free(p); }

namespace {

struct BioFrei {
  void operator()(BIO* p) const { BIO_free_all(p); }
};
struct BnFrei {
  void operator()(BIGNUM* p) const { BN_free(p); }
};
struct ErweiterungFrei {
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using Bio = std::unique_ptr<BIO, BioFrei>;

// Names the failed step and OpenSSL's reason, so a broken setup says where it broke
// instead of failing later in a handshake.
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

Schluessel neuer_schluessel() {
  // P-256 keeps generation within milliseconds, which every test process pays once.
  Schluessel schluessel(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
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

void setze_namen(X509_NAME* name, const char* feld, const std::string& wert) {
  pruefe(X509_NAME_add_entry_by_txt(name, feld, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(wert.c_str()),
                                    -1, -1, 0),
         feld);
}

// aussteller null: self-signed.
Zertifikat neues_zertifikat(EVP_PKEY* schluessel, const Angaben& angaben, const std::string& name_text,
                            X509* aussteller) {
  Zertifikat zert(X509_new());
  if (!zert) openssl_fehler("X509_new");
  pruefe(X509_set_version(zert.get(), X509_VERSION_3), "X509_set_version");
  setze_seriennummer(zert.get());
  if (X509_gmtime_adj(X509_getm_notBefore(zert.get()), -3600) == nullptr ||
      X509_gmtime_adj(X509_getm_notAfter(zert.get()), static_cast<long>(angaben.gueltigkeit.count())) == nullptr) {
    openssl_fehler("Gültigkeit");
  }
  pruefe(X509_set_pubkey(zert.get(), schluessel), "X509_set_pubkey");
  X509_NAME* name = X509_get_subject_name(zert.get());
  setze_namen(name, "O", angaben.organisation);
  setze_namen(name, "CN", name_text);
  pruefe(X509_set_issuer_name(zert.get(), aussteller != nullptr ? X509_get_subject_name(aussteller) : name),
         "Aussteller");
  return zert;
}

struct Erweiterung {
  int nid;
  const char* wert;
};

// Adds the extensions and signs with the authority's key; ca is the certificate
// itself when it signs itself.
void erweitern_und_signieren(X509* zert, X509* ca, EVP_PKEY* ca_schluessel,
                             std::initializer_list<Erweiterung> erweiterungen) {
  X509V3_CTX ctx;
  X509V3_set_ctx(&ctx, ca, zert, nullptr, nullptr, 0);
  for (const Erweiterung& e : erweiterungen) {
    std::unique_ptr<X509_EXTENSION, ErweiterungFrei> ext(X509V3_EXT_conf_nid(nullptr, &ctx, e.nid, e.wert));
    if (!ext) openssl_fehler(std::string("Erweiterung ") + e.wert);
    pruefe(X509_add_ext(zert, ext.get(), -1), "X509_add_ext");
  }
  pruefe(X509_sign(zert, ca_schluessel, EVP_sha256()), "X509_sign");
}

std::string inhalt(BIO* bio) {
  char* daten = nullptr;
  const long laenge = BIO_get_mem_data(bio, &daten);
  if (laenge <= 0 || daten == nullptr) openssl_fehler("BIO_get_mem_data");
  return std::string(daten, static_cast<std::size_t>(laenge));
}

Bio speicher_bio() {
  Bio bio(BIO_new(BIO_s_mem()));
  if (!bio) openssl_fehler("BIO_new");
  return bio;
}

std::string als_pem(X509* zert) {
  Bio bio = speicher_bio();
  pruefe(PEM_write_bio_X509(bio.get(), zert), "PEM_write_bio_X509");
  return inhalt(bio.get());
}

std::string als_pem(EVP_PKEY* schluessel) {
  Bio bio = speicher_bio();
  pruefe(PEM_write_bio_PrivateKey(bio.get(), schluessel, nullptr, nullptr, 0, nullptr, nullptr),
         "PEM_write_bio_PrivateKey");
  return inhalt(bio.get());
}

Bio lese_bio(std::string_view pem) {
  if (pem.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
  return Bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
}

}  // namespace

PemSatz satz_erzeugen(const Angaben& angaben) {
  Schluessel ca_schluessel = neuer_schluessel();
  Zertifikat ca = neues_zertifikat(ca_schluessel.get(), angaben, angaben.ca_name, nullptr);
  erweitern_und_signieren(ca.get(), ca.get(), ca_schluessel.get(),
                          {{NID_basic_constraints, "critical,CA:TRUE,pathlen:0"},
                           {NID_key_usage, "critical,keyCertSign,cRLSign"},
                           {NID_subject_key_identifier, "hash"},
                           {NID_authority_key_identifier, "keyid:always"}});

  Schluessel server_schluessel = neuer_schluessel();
  Zertifikat server = neues_zertifikat(server_schluessel.get(), angaben, "localhost", ca.get());
  erweitern_und_signieren(server.get(), ca.get(), ca_schluessel.get(),
                          {{NID_basic_constraints, "critical,CA:FALSE"},
                           {NID_key_usage, "critical,digitalSignature"},
                           {NID_ext_key_usage, "serverAuth"},
                           {NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost"},
                           {NID_subject_key_identifier, "hash"},
                           {NID_authority_key_identifier, "keyid:always"}});

  return {als_pem(ca.get()), als_pem(ca_schluessel.get()), als_pem(server.get()), als_pem(server_schluessel.get())};
}

Zertifikat zertifikat_aus_pem(std::string_view pem) {
  Bio bio = lese_bio(pem);
  Zertifikat zert(bio ? PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  // A text that holds no certificate leaves its reasons on this thread's error queue.
  ERR_clear_error();
  return zert;
}

Schluessel schluessel_aus_pem(std::string_view pem) {
  Bio bio = lese_bio(pem);
  Schluessel schluessel(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  ERR_clear_error();
  return schluessel;
}

}  // namespace tandrel::zertifikate
