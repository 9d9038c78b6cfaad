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

// The endpoint as an error message may quote it: in double quotes, its first
// ENDPUNKT_ZITAT_ZEICHEN characters (then "…"), with control characters,
// blanks other than the space, quotes and backslashes written as escapes
// (\x00, \u2028, \", \\), so the message is whole and every byte visible.
inline constexpr std::size_t ENDPUNKT_ZITAT_ZEICHEN = 80;
std::string endpunkt_zitat(std::string_view endpunkt);

}  // namespace tandrel
