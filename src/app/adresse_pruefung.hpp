#pragma once
// Which service addresses the console accepts at start: only ones that every
// later reader (libcurl, the server, a log) takes the same way.

#include <cstddef>
#include <string>

namespace tandrel {

inline constexpr std::size_t ADRESSE_MAX_ZEICHEN = 2048;

// Why an address is not one the console may talk to; empty when it is
// "https://host[:port]/pfad". The host is a DNS name (labels of 1 to 63
// letters, digits and hyphens, no hyphen at either end, at most 253 characters
// in all), an IPv4 address of four decimal parts 0-255 without leading zeros
// (a name whose last label is a number must be one), or an IPv6 address in
// brackets. The port is 1-65535. The path holds no %00 and no "." or ".."
// segment, not even percent-encoded. A trailing slash is allowed (and dropped
// by optionen_lesen), a query, a fragment and user information are not.
std::string adresse_fehler(const std::string& adresse);

}  // namespace tandrel
