/*
 * Fills one table of OpenSSL function pointers, from the linked functions on Windows and through
 * dlopen and dlsym elsewhere. Callers go through openssl(), whose first successful call runs
 * openssl_laden and keeps the table in a static that later calls return by reference. A missing
 * library or symbol throws before the table is handed over, so no caller sees a partly filled one.
 */
#include "files/openssl_api.hpp"

#include <mutex>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace tandrel {
namespace {

#ifndef _WIN32

// RTLD_NOW resolves the library's own references here, so an incomplete one fails at load and not
// in some later call. RTLD_LOCAL keeps its names out of the symbol lookup of libraries loaded
// afterwards.
void* openssl_bibliothek(const char* datei) {
  // Never closed: curl's TLS keeps using the same copy until the process ends.
  void* b = dlopen(datei, RTLD_NOW | RTLD_LOCAL);
  if (!b) {
    // dlerror may return null, which must not be appended to a std::string; the file name stands
    // in then.
    const char* grund = dlerror();
    throw std::runtime_error(std::string("OpenSSL lässt sich nicht laden: ") + (grund ? grund : datei));
  }
  return b;
}

// Zeiger is deduced from the table's member, so the cast takes the type that OpenSSL's header
// declares. dlsym checks only the name.
template <typename Zeiger>
void openssl_symbol(void* bibliothek, const char* name, Zeiger& ziel) {
  void* adresse = dlsym(bibliothek, name);
  if (!adresse) throw std::runtime_error(std::string("OpenSSL ohne ") + name);
  ziel = reinterpret_cast<Zeiger>(adresse);
}

#endif

}  // namespace

// The Windows table is filled by position, so its order must follow the members of OpensslApi.
OpensslApi openssl_laden([[maybe_unused]] const char* crypto_datei, [[maybe_unused]] const char* ssl_datei) {
#ifdef _WIN32
  // Windows links OpenSSL into the executable: there is nothing to load.
  return {&EVP_MD_CTX_new,       &EVP_MD_CTX_free,
          &EVP_DigestInit_ex,    &EVP_DigestUpdate,
          &EVP_DigestFinal_ex,   &EVP_sha256,
          &BIO_new_mem_buf,      &BIO_free,
          &PEM_read_bio_X509,    &X509_free,
          &ERR_clear_error,      &X509_STORE_new,
          &X509_STORE_free,      &X509_STORE_set_flags,
          &X509_STORE_add_cert,  &X509_STORE_load_file,
          &X509_STORE_load_path, &SSL_CTX_set_msg_callback,
          &SSL_CTX_ctrl,         &SSL_CTX_set1_cert_store};
#else
  void* c = openssl_bibliothek(crypto_datei);
  void* s = openssl_bibliothek(ssl_datei);
  OpensslApi api{};
  openssl_symbol(c, "EVP_MD_CTX_new", api.md_ctx_new);
  openssl_symbol(c, "EVP_MD_CTX_free", api.md_ctx_free);
  openssl_symbol(c, "EVP_DigestInit_ex", api.digest_init);
  openssl_symbol(c, "EVP_DigestUpdate", api.digest_update);
  openssl_symbol(c, "EVP_DigestFinal_ex", api.digest_final);
  openssl_symbol(c, "EVP_sha256", api.sha256);
  openssl_symbol(c, "BIO_new_mem_buf", api.bio_new_mem_buf);
  openssl_symbol(c, "BIO_free", api.bio_free);
  openssl_symbol(c, "PEM_read_bio_X509", api.pem_read_bio_x509);
  openssl_symbol(c, "X509_free", api.x509_free);
  openssl_symbol(c, "ERR_clear_error", api.err_clear_error);
  openssl_symbol(c, "X509_STORE_new", api.store_new);
  openssl_symbol(c, "X509_STORE_free", api.store_free);
  openssl_symbol(c, "X509_STORE_set_flags", api.store_set_flags);
  openssl_symbol(c, "X509_STORE_add_cert", api.store_add_cert);
  openssl_symbol(c, "X509_STORE_load_file", api.store_load_file);
  openssl_symbol(c, "X509_STORE_load_path", api.store_load_path);
  // The SSL_CTX functions live in libssl, hence the second handle.
  openssl_symbol(s, "SSL_CTX_set_msg_callback", api.ctx_set_msg_callback);
  openssl_symbol(s, "SSL_CTX_ctrl", api.ctx_ctrl);
  openssl_symbol(s, "SSL_CTX_set1_cert_store", api.ctx_set1_cert_store);
  return api;
#endif
}

const OpensslApi& openssl() {
  // Assigned only from a complete result, so an attempt that throws leaves every pointer null.
  static OpensslApi api{};
  static std::once_flag einmal;
  // A failed load throws out of call_once, which leaves the flag unset.
  std::call_once(einmal, [] { api = openssl_laden("libcrypto.so.3", "libssl.so.3"); });
  return api;
}

}  // namespace tandrel
