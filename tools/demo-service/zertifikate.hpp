#pragma once
// The service's own certificate authority and its server certificate for
// 127.0.0.1 and localhost, kept in the data folder: made at the first start,
// reused while they still hold for a while, made anew otherwise.

#include <chrono>
#include <filesystem>

namespace tandrel::demo {

struct ZertifikatsPfade {
  std::filesystem::path ca_pem, ca_key, server_pem, server_key;
};

ZertifikatsPfade zertifikat_pfade(const std::filesystem::path& daten);

// Fresh keys (EC P-256) and certificates valid from an hour ago for gueltigkeit;
// the keys are written owner-only (0600). Throws std::runtime_error.
void zertifikate_erzeugen(const std::filesystem::path& daten, std::chrono::seconds gueltigkeit);

// Whether the four files are there, belong together (each key to its certificate,
// the server certificate signed by the authority and made out to 127.0.0.1 and
// localhost) and both certificates stay valid for at least mindestens from now.
bool zertifikate_brauchbar(const std::filesystem::path& daten, std::chrono::seconds mindestens);

inline constexpr std::chrono::seconds ZERTIFIKAT_GUELTIGKEIT{365L * 24 * 3600};
inline constexpr std::chrono::seconds ZERTIFIKAT_RESTLAUFZEIT{24L * 3600};

// Reuses the files while they are usable for at least another day, else makes
// new ones. Creates the folder when needed. Throws std::runtime_error.
ZertifikatsPfade zertifikate_bereitstellen(const std::filesystem::path& daten);

}  // namespace tandrel::demo
