#pragma once
// The system's trusted roots, read into an OpenSSL store: the CA bundle libcurl
// was built with on Linux, the certificate store "ROOT" of the user on Windows.
// The console verifies every connection against its own store (the system's
// roots plus an extra root), so both systems trust the same way.

#include <openssl/x509.h>

namespace tandrel {

// Adds what it can read; a missing or broken source adds nothing.
void system_wurzeln_laden(X509_STORE* wurzeln);

}  // namespace tandrel
