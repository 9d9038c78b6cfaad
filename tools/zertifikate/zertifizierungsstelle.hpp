#pragma once
// A small certificate authority for HTTPS on loopback: fresh EC P-256 keys, a
// self-signed authority and a server certificate for 127.0.0.1 and localhost
// signed by it, handed out as PEM text. Writing the files is left to the caller,
// which knows where they belong and who may read them.

#include <openssl/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace tandrel::zertifikate {

struct SchluesselFrei {
  void operator()(EVP_PKEY* p) const;
};
struct ZertifikatFrei {
  void operator()(X509* p) const;
};
using Schluessel = std::unique_ptr<EVP_PKEY, SchluesselFrei>;
using Zertifikat = std::unique_ptr<X509, ZertifikatFrei>;

struct Angaben {
  std::string organisation;  // O of both certificates
  std::string ca_name;       // CN of the authority; the server's CN is "localhost"
  std::chrono::seconds gueltigkeit;
};

// The keys are unencrypted PKCS#8.
struct PemSatz {
  std::string ca_pem, ca_key, server_pem, server_key;
};

// Both certificates are valid from an hour ago, which tolerates a client whose
// clock runs a little behind, until gueltigkeit from now. The server certificate
// names only localhost and 127.0.0.1 (serverAuth), so any other name or address
// fails host-name verification. Throws std::runtime_error naming the OpenSSL step
// that failed; nothing is returned in part.
PemSatz satz_erzeugen(const Angaben& angaben);

// The first certificate or private key in pem; null when there is none.
Zertifikat zertifikat_aus_pem(std::string_view pem);
Schluessel schluessel_aus_pem(std::string_view pem);

}  // namespace tandrel::zertifikate
