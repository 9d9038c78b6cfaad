#include "app/adresse_pruefung.hpp"

#include <algorithm>
#include <string_view>

namespace tandrel {
namespace {

bool adr_ziffer(char c) { return c >= '0' && c <= '9'; }
bool adr_hex(char c) { return adr_ziffer(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool adr_buchstabe(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool adr_nur_ziffern(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), adr_ziffer); }

// A number as libcurl and inet_aton read one, in decimal, octal ("017") or hex
// ("0x1f"); such a last label makes the host an IPv4 address to them.
bool adr_zahl(std::string_view s) {
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    return std::all_of(s.begin() + 2, s.end(), adr_hex);
  }
  return adr_nur_ziffern(s);
}

// Four decimal parts 0-255 without leading zeros: other spellings (octal,
// hex, fewer parts) mean different addresses to different readers.
bool adr_ipv4(std::string_view s) {
  int teile = 0;
  while (true) {
    const std::size_t punkt = s.find('.');
    const std::string_view teil = s.substr(0, punkt);
    if (!adr_nur_ziffern(teil) || teil.size() > 3 || (teil.size() > 1 && teil[0] == '0')) return false;
    if (std::stoi(std::string(teil)) > 255) return false;
    ++teile;
    if (punkt == std::string_view::npos) break;
    s.remove_prefix(punkt + 1);
  }
  return teile == 4;
}

// Eight groups of 1 to 4 hex digits, one "::" standing for one or more zero
// groups, the last two groups perhaps as an IPv4 address; no zone. Written out
// rather than inet_pton so that every platform reads it alike.
bool adr_ipv6(std::string_view s) {
  int gruppen = 0;
  bool kurz = false;  // "::" was seen
  std::size_t i = 0;
  if (s.substr(0, 2) == "::") {
    kurz = true;
    i = 2;
  }
  while (i < s.size()) {
    const std::size_t doppelpunkt = s.find(':', i);
    const std::string_view teil = s.substr(i, doppelpunkt - i);
    if (teil.find('.') != std::string_view::npos) {
      if (doppelpunkt != std::string_view::npos || !adr_ipv4(teil)) return false;
      gruppen += 2;
      break;
    }
    if (teil.empty() || teil.size() > 4 || !std::all_of(teil.begin(), teil.end(), adr_hex)) return false;
    ++gruppen;
    if (doppelpunkt == std::string_view::npos) break;
    i = doppelpunkt + 1;
    if (i < s.size() && s[i] == ':') {
      if (kurz) return false;
      kurz = true;
      ++i;
    } else if (i == s.size()) {
      return false;  // a single colon at the end
    }
  }
  return kurz ? gruppen <= 7 : gruppen == 8;
}

// A DNS name, or an IPv4 address where the last label is a number.
bool adr_host(std::string_view host) {
  if (host.size() > 253) return false;
  const std::size_t letzter_punkt = host.rfind('.');
  const std::string_view letztes = letzter_punkt == std::string_view::npos ? host : host.substr(letzter_punkt + 1);
  if (adr_zahl(letztes)) return adr_ipv4(host);
  while (true) {
    const std::size_t punkt = host.find('.');
    const std::string_view label = host.substr(0, punkt);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') return false;
    for (char c : label) {
      if (!adr_buchstabe(c) && !adr_ziffer(c) && c != '-') return false;
    }
    if (punkt == std::string_view::npos) return true;
    host.remove_prefix(punkt + 1);
  }
}

// The characters a path segment may hold as they stand (RFC 3986) besides
// percent escapes; "@" is left out, so that no address can be read as one
// with user information by a laxer parser.
bool adr_pfadzeichen(char c) {
  static constexpr std::string_view ERLAUBT = "-._~!$&'()*+,;=:/";
  return adr_buchstabe(c) || adr_ziffer(c) || ERLAUBT.find(c) != std::string_view::npos;
}

// "." or "..", also as %2e: a server or proxy resolves it, so the request
// would reach another path than the one the address names.
bool adr_punktabschnitt(std::string_view abschnitt) {
  std::size_t punkte = 0;
  for (std::size_t i = 0; i < abschnitt.size(); ++i) {
    if (abschnitt[i] == '.') {
      ++punkte;
    } else if (abschnitt.substr(i, 3) == "%2e" || abschnitt.substr(i, 3) == "%2E") {
      ++punkte;
      i += 2;
    } else {
      return false;
    }
  }
  return punkte == 1 || punkte == 2;
}

std::string adr_pfad_fehler(std::string_view pfad) {
  if (pfad.find_first_not_of('/') == std::string_view::npos) return "ohne Pfad";
  for (std::size_t i = 0; i < pfad.size(); ++i) {
    char c = pfad[i];
    if (c == '%') {
      if (i + 2 >= pfad.size() || !adr_hex(pfad[i + 1]) || !adr_hex(pfad[i + 2])) return "mit ungültigem %-Zeichen";
      if (pfad[i + 1] == '0' && pfad[i + 2] == '0') return "mit %00 im Pfad";
      i += 2;
    } else if (c == '?' || c == '#') {
      return "mit ? oder # (nur ein Pfad ist erlaubt)";
    } else if (c == '@') {
      return "mit @ im Pfad";
    } else if (!adr_pfadzeichen(c)) {
      return "mit einem unerlaubten Zeichen";
    }
  }
  for (std::size_t anfang = 0; anfang < pfad.size();) {
    const std::size_t ende = std::min(pfad.find('/', anfang), pfad.size());
    if (adr_punktabschnitt(pfad.substr(anfang, ende - anfang))) return "mit . oder .. als Pfadabschnitt";
    anfang = ende + 1;
  }
  return {};
}

}  // namespace

std::string adresse_fehler(const std::string& adresse) {
  if (adresse.empty()) return "leer";
  if (adresse.size() > ADRESSE_MAX_ZEICHEN) return "länger als " + std::to_string(ADRESSE_MAX_ZEICHEN) + " Zeichen";
  for (unsigned char c : adresse) {
    if (c <= 0x20 || c == 0x7f) return "mit Leer- oder Steuerzeichen";
    if (c >= 0x80) return "mit Zeichen außerhalb von ASCII";
  }
  static constexpr std::string_view SCHEMA = "https://";
  if (adresse.size() < SCHEMA.size() || adresse.compare(0, SCHEMA.size(), SCHEMA) != 0) {
    return "ist keine https://-Adresse";
  }
  const std::size_t autoritaet_anfang = SCHEMA.size();
  const std::size_t pfad_anfang = adresse.find_first_of("/?#", autoritaet_anfang);
  const std::string_view autoritaet =
      std::string_view(adresse).substr(autoritaet_anfang, pfad_anfang - autoritaet_anfang);
  if (autoritaet.find('@') != std::string_view::npos) return "mit Benutzerangabe (…@)";
  // The host ends at the closing bracket of an IPv6 address, else at the
  // first colon; what follows it can only be the port.
  std::size_t host_ende = autoritaet.find(':');
  if (!autoritaet.empty() && autoritaet.front() == '[') {
    const std::size_t klammer_zu = autoritaet.find(']');
    host_ende = klammer_zu == std::string_view::npos ? autoritaet.size() : klammer_zu + 1;
  }
  const std::string_view host = autoritaet.substr(0, host_ende);
  if (host_ende < autoritaet.size()) {
    const std::string_view port = autoritaet.substr(host_ende);
    if (port.front() != ':') return "mit ungültigem Host";
    const std::string_view ziffern = port.substr(1);
    if (!adr_nur_ziffern(ziffern) || ziffern.size() > 5 || std::stoi(std::string(ziffern)) < 1 ||
        std::stoi(std::string(ziffern)) > 65535) {
      return "mit ungültigem Port";
    }
  }
  if (host.empty()) return "ohne Host";
  const bool klammer = host.front() == '[';
  if (klammer ? !(host.size() >= 2 && host.back() == ']' && adr_ipv6(host.substr(1, host.size() - 2)))
              : !adr_host(host)) {
    return "mit ungültigem Host";
  }
  if (pfad_anfang == std::string::npos) return "ohne Pfad";
  return adr_pfad_fehler(std::string_view(adresse).substr(pfad_anfang));
}

}  // namespace tandrel
