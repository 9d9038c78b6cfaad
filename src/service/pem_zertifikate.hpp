#pragma once
// The certificates of a PEM text, as the console reads an extra root file:
// the start check and the TLS set-up use this one reader, so a file accepted
// at start is the file the connections trust.

#include <openssl/types.h>

#include <cstddef>
#include <functional>
#include <string_view>

namespace tandrel {

// Hands every certificate OpenSSL reads from a PEM block of `pem` to
// `je_zertifikat` (which may take its own reference) and returns how many there
// were. A block OpenSSL cannot read, one without its end line or one that holds
// something other than a certificate is passed over, so it hides none of the
// blocks after it. Encrypted blocks are passed over too: no pass phrase is
// ever asked for.
std::size_t pem_zertifikate_lesen(std::string_view pem, const std::function<void(X509*)>& je_zertifikat);

}  // namespace tandrel
