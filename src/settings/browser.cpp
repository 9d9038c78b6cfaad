/*
 * Decides by plain byte tests, without a URL parser, whether an address may go to the browser; the
 * scheme must match in lower case.
 */
#include "settings/browser.hpp"

namespace tandrel {

bool oeffenbare_adresse(std::string_view adresse) {
  constexpr std::string_view SCHEMA = "https://";
  // An address of just the 8 bytes of SCHEMA fails here, so adresse[8] below exists.
  if (adresse.size() > ADRESSE_HOECHSTENS || adresse.size() <= SCHEMA.size()) return false;
  if (adresse.substr(0, SCHEMA.size()) != SCHEMA) return false;
  // A host must follow: "https:///x" or "https://?x" names none.
  const char erstes = adresse[SCHEMA.size()];
  if (erstes == '/' || erstes == '?' || erstes == '#' || erstes == '@' || erstes == ':') return false;
  for (const char c : adresse) {
    const auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7f) return false;
  }
  return true;
}

}  // namespace tandrel
