#pragma once
// The addresses of a redirect: where an address points (scheme, host, port)
// and a Location resolved against the address that gave it, both read by
// libcurl's URL parser, as the transfer itself reads them.

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

struct Herkunft {
  std::string schema, host, port;  // scheme and host in lower case; the port also when it is the default
  bool operator==(const Herkunft&) const = default;
};

// Whether text holds a control byte (below 0x20, or DEL): neither a Location
// nor a request's header line may carry one.
bool hat_steuerzeichen(std::string_view text);

// Null when url is no address libcurl reads.
std::optional<Herkunft> herkunft(const std::string& url);

// The Location of a redirect resolved against the address that gave it; empty
// when it is no valid address. A blank or control byte is refused rather than
// encoded, so that what is fetched is what the server named.
std::string aufloesen(const std::string& basis, const std::string& location);

}  // namespace tandrel
