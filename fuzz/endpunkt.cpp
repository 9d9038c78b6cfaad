// The check of a plug-in's endpoint and the quote of it in error messages.

#include "hilfen.hpp"
#include "plugins/endpunkt.hpp"

using namespace tandrel;

namespace {

int hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path as a server sees it after undoing every percent escape once.
std::string entschluesselt(std::string_view pfad) {
  std::string klar;
  for (std::size_t i = 0; i < pfad.size(); ++i) {
    if (pfad[i] == '%' && i + 2 < pfad.size() && hex(pfad[i + 1]) >= 0 && hex(pfad[i + 2]) >= 0) {
      klar.push_back(static_cast<char>(hex(pfad[i + 1]) * 16 + hex(pfad[i + 2])));
      i += 2;
    } else {
      klar.push_back(pfad[i]);
    }
  }
  return klar;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view endpunkt = fuzz::bytes_von(daten, groesse);

  const std::string zitat = endpunkt_zitat(endpunkt);
  fuzz::text_pruefen(zitat);
  FUZZ_PRUEFEN(zitat.size() >= 2 && zitat.front() == '"');
  for (unsigned char c : zitat) FUZZ_PRUEFEN(c >= 0x20 && c != 0x7f);

  const auto grund = endpunkt_abgelehnt(endpunkt);
  if (grund) {
    fuzz::text_pruefen(*grund);
    return 0;
  }
  // An endpoint let through stays below the service's address: after the
  // server undoes the escapes, no segment leads up or stays put.
  for (unsigned char c : endpunkt) FUZZ_PRUEFEN(c > 0x20 && c != 0x7f && c != '\\');
  std::string_view pfad = endpunkt;
  pfad = pfad.substr(0, pfad.find_first_of("?#"));
  const std::string klar = entschluesselt(pfad);
  FUZZ_PRUEFEN(klar.find('\\') == std::string::npos);
  std::size_t anfang = 0;
  while (anfang <= klar.size()) {
    const std::size_t ende = std::min(klar.find('/', anfang), klar.size());
    const std::string_view segment = std::string_view(klar).substr(anfang, ende - anfang);
    FUZZ_PRUEFEN(segment != "." && segment != "..");
    anfang = ende + 1;
  }
  return 0;
}
