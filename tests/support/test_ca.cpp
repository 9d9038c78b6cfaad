#include "support/test_ca.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

#include "files/datei_zugriff.hpp"
#include "zertifizierungsstelle.hpp"

namespace tandrel::test {
namespace {

zertifikate::PemSatz test_satz(const char* ca_name) {
  return zertifikate::satz_erzeugen({"Tandrel Test", ca_name, std::chrono::hours(10 * 24)});
}

// The server certificate changed by aendern and signed again by the test CA.
template <class Aenderung>
std::string umsigniert(const zertifikate::PemSatz& satz, Aenderung aendern) {
  zertifikate::Zertifikat zert = zertifikate::zertifikat_aus_pem(satz.server_pem);
  zertifikate::Schluessel ca_schluessel = zertifikate::schluessel_aus_pem(satz.ca_key);
  if (!zert || !ca_schluessel) throw std::runtime_error("test_ca: reading the test certificates failed");
  aendern(zert.get());
  if (X509_sign(zert.get(), ca_schluessel.get(), EVP_sha256()) <= 0) {
    throw std::runtime_error("test_ca: signing a changed certificate failed");
  }
  BIO* bio = BIO_new(BIO_s_mem());
  if (bio == nullptr || PEM_write_bio_X509(bio, zert.get()) != 1) {
    BIO_free(bio);
    throw std::runtime_error("test_ca: writing a changed certificate failed");
  }
  char* daten = nullptr;
  const long laenge = BIO_get_mem_data(bio, &daten);
  std::string pem(daten, static_cast<std::size_t>(laenge));
  BIO_free(bio);
  return pem;
}

void pruefe(bool ok, const char* schritt) {
  if (!ok) throw std::runtime_error(std::string("test_ca: ") + schritt + " failed");
}

// Valid from two days ago until yesterday.
void abgelaufen_machen(X509* zert) {
  constexpr long tag = 24 * 3600;
  pruefe(X509_gmtime_adj(X509_getm_notBefore(zert), -2 * tag) != nullptr, "notBefore");
  pruefe(X509_gmtime_adj(X509_getm_notAfter(zert), -tag) != nullptr, "notAfter");
}

// Names only "anderer.example", in the subject and in the alternative names.
void anderer_name(X509* zert) {
  const int stelle = X509_get_ext_by_NID(zert, NID_subject_alt_name, -1);
  if (stelle >= 0) X509_EXTENSION_free(X509_delete_ext(zert, stelle));
  X509V3_CTX kontext;
  X509V3_set_ctx_nodb(&kontext);
  X509V3_set_ctx(&kontext, nullptr, zert, nullptr, nullptr, 0);
  X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &kontext, NID_subject_alt_name, "DNS:anderer.example");
  pruefe(san != nullptr, "subjectAltName");
  const int hinzu = X509_add_ext(zert, san, -1);
  X509_EXTENSION_free(san);
  pruefe(hinzu == 1, "X509_add_ext");
  X509_NAME* name = X509_NAME_new();
  pruefe(name != nullptr, "X509_NAME_new");
  const bool cn = X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                             reinterpret_cast<const unsigned char*>("anderer.example"), -1, -1, 0) == 1;
  const bool gesetzt = cn && X509_set_subject_name(zert, name) == 1;
  X509_NAME_free(name);
  pruefe(gesetzt, "subject");
}

// The folder is this process's own (mkdtemp makes it owner-only), and so is every file in it.
void schreibe(const std::filesystem::path& ziel, const std::string& pem) {
  using std::filesystem::perms;
  if (!datei_atomar_schreiben(ziel, pem, perms::owner_read | perms::owner_write)) {
    throw std::runtime_error("test_ca: writing " + ziel.string() + " failed");
  }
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
    zertifikate.abgelaufen_cert_pem = ordner / "abgelaufen-cert.pem";
    zertifikate.falscher_name_cert_pem = ordner / "falscher-name-cert.pem";
    zertifikate.fremd_server_cert_pem = ordner / "fremd-server-cert.pem";
    zertifikate.fremd_server_key_pem = ordner / "fremd-server-key.pem";

    const zertifikate::PemSatz satz = test_satz("Tandrel Test-CA");
    // A client trusting only the second authority must reject the server of the
    // first, and a client trusting the first must reject the second's server.
    const zertifikate::PemSatz fremd = test_satz("Tandrel Fremd-CA");
    schreibe(zertifikate.ca_pem, satz.ca_pem);
    schreibe(zertifikate.server_cert_pem, satz.server_pem);
    schreibe(zertifikate.server_key_pem, satz.server_key);
    schreibe(zertifikate.fremd_ca_pem, fremd.ca_pem);
    schreibe(zertifikate.abgelaufen_cert_pem, umsigniert(satz, abgelaufen_machen));
    schreibe(zertifikate.falscher_name_cert_pem, umsigniert(satz, anderer_name));
    schreibe(zertifikate.fremd_server_cert_pem, fremd.server_pem);
    schreibe(zertifikate.fremd_server_key_pem, fremd.server_key);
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
