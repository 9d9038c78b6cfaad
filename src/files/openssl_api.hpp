#pragma once
// OpenSSL's functions that the program calls itself, loaded the first time
// one is needed instead of when the program starts. libcrypto and libssl bring
// some 4,000 symbol bindings of their own, more than the rest of the start
// together; nothing before the first window needs them (digests, certificates
// and TLS contexts come with the first transfer or update). libcurl loads the
// same libraries for its TLS, so both share one copy.

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

namespace tandrel {

struct OpensslApi {
  decltype(&EVP_MD_CTX_new) md_ctx_new;
  decltype(&EVP_MD_CTX_free) md_ctx_free;
  decltype(&EVP_DigestInit_ex) digest_init;
  decltype(&EVP_DigestUpdate) digest_update;
  decltype(&EVP_DigestFinal_ex) digest_final;
  decltype(&EVP_sha256) sha256;
  decltype(&BIO_new_mem_buf) bio_new_mem_buf;
  decltype(&BIO_free) bio_free;
  decltype(&PEM_read_bio_X509) pem_read_bio_x509;
  decltype(&X509_free) x509_free;
  decltype(&ERR_clear_error) err_clear_error;
  decltype(&X509_STORE_new) store_new;
  decltype(&X509_STORE_free) store_free;
  decltype(&X509_STORE_set_flags) store_set_flags;
  decltype(&X509_STORE_add_cert) store_add_cert;
  decltype(&X509_STORE_load_file) store_load_file;
  decltype(&X509_STORE_load_path) store_load_path;
  decltype(&SSL_CTX_set_msg_callback) ctx_set_msg_callback;
  decltype(&SSL_CTX_ctrl) ctx_ctrl;
  decltype(&SSL_CTX_set1_cert_store) ctx_set1_cert_store;
};

// Loads both libraries, once, from whichever thread asks first. Throws
// std::runtime_error when a library or one of its functions is missing; the
// next call tries again.
const OpensslApi& openssl();

// The loading itself, from the libraries of these names: for the test of a
// missing library. On Windows, which links OpenSSL, the names are not used.
OpensslApi openssl_laden(const char* crypto_datei, const char* ssl_datei);

}  // namespace tandrel
