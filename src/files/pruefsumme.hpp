#pragma once
// The SHA-256 digest of bytes, for the update's check and for signing a
// polled answer by its bytes.

#include <string>
#include <string_view>

namespace tandrel {

// The SHA-256 digest as 64 lower-case hexadecimal digits; empty when OpenSSL
// cannot compute it.
std::string sha256_hex(std::string_view bytes);

}  // namespace tandrel
