// OpenSSL is loaded when first needed: a missing library or function is a
// failure the caller sees, never a crash at start.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "files/openssl_api.hpp"
#include "files/pruefsumme.hpp"

namespace tandrel {
namespace {

// Windows links OpenSSL into the executable: there is no library to miss.
#ifndef _WIN32
TEST(OpensslApiTest, FehlendeBibliothekWirdGemeldet) {
  struct Fall {
    const char* crypto;
    const char* ssl;
  };
  const Fall faelle[] = {{"libtandrel-gibt-es-nicht.so.3", "libssl.so.3"},
                         {"libcrypto.so.3", "libtandrel-gibt-es-nicht.so.3"},
                         // A library without OpenSSL's functions.
                         {"libc.so.6", "libssl.so.3"}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string(f.crypto) + " " + f.ssl);
    try {
      openssl_laden(f.crypto, f.ssl);
      ADD_FAILURE() << "geladen";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("OpenSSL"), std::string::npos) << e.what();
    }
  }
}
#endif

TEST(OpensslApiTest, GeladenRechnetDieFunktionDenBekanntenHash) {
  EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  const OpensslApi& o = openssl();
  EXPECT_NE(o.ctx_set1_cert_store, nullptr);
}

}  // namespace
}  // namespace tandrel
