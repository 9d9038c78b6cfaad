#pragma once

#include <filesystem>

namespace tandrel::test {

// PEM files of a throw-away certificate authority for tests that speak TLS.
//
// ca_pem          certificate of the test CA; hand it to the client as its trust anchor.
// server_cert_pem server certificate signed by the test CA, valid for the names
//                 "localhost" and 127.0.0.1 only (serverAuth; both certificates are
//                 valid from one hour ago for ten days), so connecting by any other
//                 name or address (for example 127.0.0.2) fails host-name verification.
// server_key_pem  private key of the server certificate (PKCS#8, unencrypted).
// fremd_ca_pem    certificate of a second, unrelated CA; a client that trusts only this
//                 one must reject the server.
// Three more server certificates, each for a fault of its own:
// abgelaufen_cert_pem   the server certificate's names and key, signed by the test CA,
//                       but expired (valid from two days ago until yesterday).
// falscher_name_cert_pem signed by the test CA with the server key, but for the name
//                       "anderer.example" only, so "localhost" fails host-name checks.
// fremd_server_cert_pem / fremd_server_key_pem  a server certificate for localhost
//                       and 127.0.0.1 signed by the second, unrelated CA.
// All files are owner-only.
struct TestZertifikate {
  std::filesystem::path ordner;
  std::filesystem::path ca_pem;
  std::filesystem::path server_cert_pem;
  std::filesystem::path server_key_pem;
  std::filesystem::path fremd_ca_pem;
  std::filesystem::path abgelaufen_cert_pem;
  std::filesystem::path falscher_name_cert_pem;
  std::filesystem::path fremd_server_cert_pem;
  std::filesystem::path fremd_server_key_pem;
};

// Generates the certificates on first use, once per process, into a fresh temporary
// folder that is removed when the process exits normally. Safe to call from several
// threads; throws std::runtime_error when OpenSSL or the file system fails (a later
// call tries again).
const TestZertifikate& test_zertifikate();

}  // namespace tandrel::test
