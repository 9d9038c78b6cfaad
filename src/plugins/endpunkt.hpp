#pragma once
// The check of a plug-in's endpoint before any request: the address must stay
// below the service's base address, whatever the plug-in passes.

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// Why the endpoint is refused, or nothing when it may be sent. Leading slashes
// are allowed (they are dropped); refused are control characters and white
// space, backslashes, a scheme of its own ("https:…") and "." or ".." path
// segments, percent-encoded ones included, because servers and proxies undo
// those before they route the request.
std::optional<std::string> endpunkt_abgelehnt(std::string_view endpunkt);

}  // namespace tandrel
