#include "zertifikate.hpp"

#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include "files/datei_zugriff.hpp"
#include "zertifizierungsstelle.hpp"

namespace tandrel::demo {
namespace {

using zertifikate::Schluessel;
using zertifikate::Zertifikat;

// PEM files of a few kilobytes; anything larger is no file of ours.
constexpr std::size_t MAX_PEM_BYTES = 64 * 1024;

void schreibe(const std::filesystem::path& ziel, const std::string& pem, bool geheim) {
  using std::filesystem::perms;
  const perms rechte = geheim ? perms::owner_read | perms::owner_write
                              : perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
  if (!datei_atomar_schreiben(ziel, pem, rechte)) {
    throw std::runtime_error("Zertifikate: " + ziel.string() + " nicht schreibbar");
  }
}

std::optional<std::string> lies(const std::filesystem::path& datei) { return datei_lesen_begrenzt(datei, MAX_PEM_BYTES); }

Zertifikat zert_lesen(const std::filesystem::path& datei) {
  const auto pem = lies(datei);
  return pem ? zertifikate::zertifikat_aus_pem(*pem) : nullptr;
}

Schluessel schluessel_lesen(const std::filesystem::path& datei) {
  const auto pem = lies(datei);
  return pem ? zertifikate::schluessel_aus_pem(*pem) : nullptr;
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
  const zertifikate::PemSatz satz = zertifikate::satz_erzeugen({"Tandrel Demo", "Tandrel Demo-CA", gueltigkeit});

  std::error_code fehler;
  std::filesystem::create_directories(daten, fehler);
  // Keys first: a start that breaks off half-way leaves a set that does not fit
  // together, which the next start notices and replaces.
  schreibe(p.ca_key, satz.ca_key, true);
  schreibe(p.ca_pem, satz.ca_pem, false);
  schreibe(p.server_key, satz.server_key, true);
  schreibe(p.server_pem, satz.server_pem, false);
}

bool zertifikate_brauchbar(const std::filesystem::path& daten, std::chrono::seconds mindestens) {
  const ZertifikatsPfade p = zertifikat_pfade(daten);
  const Zertifikat ca = zert_lesen(p.ca_pem);
  const Schluessel ca_schluessel = schluessel_lesen(p.ca_key);
  const Zertifikat server = zert_lesen(p.server_pem);
  const Schluessel server_schluessel = schluessel_lesen(p.server_key);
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
