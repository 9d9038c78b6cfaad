#include "service/system_wurzeln.hpp"

// Before windows.h, which would otherwise bring the old winsock.h that
// curl's headers, built into the same unit, cannot stand beside.
#include <winsock2.h>

#include <windows.h>

#include <string_view>
#include <vector>

namespace tandrel {
namespace {

// Certificates of the store that may not vouch for a server stay out: those
// whose enhanced key usage is limited to other purposes. A certificate without
// such a limit may vouch for anything, as on Linux.
bool fuer_server_erlaubt(PCCERT_CONTEXT zertifikat) {
  DWORD groesse = 0;
  if (!CertGetEnhancedKeyUsage(zertifikat, 0, nullptr, &groesse)) return false;
  std::vector<unsigned char> puffer(groesse);
  auto* nutzung = reinterpret_cast<CERT_ENHKEY_USAGE*>(puffer.data());
  if (!CertGetEnhancedKeyUsage(zertifikat, 0, nutzung, &groesse)) return false;
  // No identifiers: good for every use when the last error is CRYPT_E_NOT_FOUND,
  // for none otherwise.
  if (nutzung->cUsageIdentifier == 0) return GetLastError() == static_cast<DWORD>(CRYPT_E_NOT_FOUND);
  for (DWORD i = 0; i < nutzung->cUsageIdentifier; ++i) {
    if (std::string_view(nutzung->rgpszUsageIdentifier[i]) == szOID_PKIX_KP_SERVER_AUTH) return true;
  }
  return false;
}

bool abgelaufen(PCCERT_CONTEXT zertifikat) {
  FILETIME jetzt;
  GetSystemTimeAsFileTime(&jetzt);
  return CompareFileTime(&jetzt, &zertifikat->pCertInfo->NotAfter) > 0 ||
         CompareFileTime(&jetzt, &zertifikat->pCertInfo->NotBefore) < 0;
}

// Windows withdraws trust from a root by putting it into the store "Disallowed"
// too, where it stays in "ROOT"; its own chain checks then refuse it.
bool wurzel_gesperrt(HCERTSTORE gesperrte, PCCERT_CONTEXT zertifikat) {
  if (!gesperrte) return false;
  PCCERT_CONTEXT gefunden =
      CertFindCertificateInStore(gesperrte, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING, zertifikat, nullptr);
  if (!gefunden) return false;
  CertFreeCertificateContext(gefunden);
  return true;
}

}  // namespace

void system_wurzeln_laden(X509_STORE* wurzeln) {
  HCERTSTORE speicher = CertOpenSystemStoreW(0, L"ROOT");
  if (!speicher) return;
  HCERTSTORE gesperrte = CertOpenSystemStoreW(0, L"Disallowed");
  PCCERT_CONTEXT zertifikat = nullptr;
  while ((zertifikat = CertEnumCertificatesInStore(speicher, zertifikat)) != nullptr) {
    if (zertifikat->dwCertEncodingType != X509_ASN_ENCODING || abgelaufen(zertifikat) ||
        !fuer_server_erlaubt(zertifikat) || wurzel_gesperrt(gesperrte, zertifikat)) {
      continue;
    }
    const unsigned char* daten = zertifikat->pbCertEncoded;
    X509* x509 = d2i_X509(nullptr, &daten, static_cast<long>(zertifikat->cbCertEncoded));
    if (!x509) continue;
    X509_STORE_add_cert(wurzeln, x509);
    X509_free(x509);
  }
  if (gesperrte) CertCloseStore(gesperrte, 0);
  CertCloseStore(speicher, 0);
}

}  // namespace tandrel
