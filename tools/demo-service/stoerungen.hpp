#pragma once
// The low-level parts of the faults that the service injects on request.

#include <string>

namespace tandrel::demo {

// Bytes that are no UTF-8: a two-byte lead followed by no continuation, and 0xFF.
inline constexpr const char* KAPUTTES_UTF8 = "\xC3\x28\xFF";

// Puts KAPUTTES_UTF8 at the start of the first text value of a written JSON
// document (of the first text at all, a member name included, when there is no
// value); in front of everything when the document holds no text.
std::string utf8_brechen(std::string json);

}  // namespace tandrel::demo
