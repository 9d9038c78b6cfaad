#include "support/test_ca.hpp"

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

#include "service/datei_zugriff.hpp"
#include "zertifizierungsstelle.hpp"

namespace tandrel::test {
namespace {

zertifikate::PemSatz test_satz(const char* ca_name) {
  return zertifikate::satz_erzeugen({"Tandrel Test", ca_name, std::chrono::hours(10 * 24)});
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

    const zertifikate::PemSatz satz = test_satz("Tandrel Test-CA");
    // Only the authority of the second set is used: a client trusting it must
    // reject the server of the first.
    const zertifikate::PemSatz fremd = test_satz("Tandrel Fremd-CA");
    schreibe(zertifikate.ca_pem, satz.ca_pem);
    schreibe(zertifikate.server_cert_pem, satz.server_pem);
    schreibe(zertifikate.server_key_pem, satz.server_key);
    schreibe(zertifikate.fremd_ca_pem, fremd.ca_pem);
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
