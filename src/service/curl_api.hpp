#pragma once
// libcurl's functions, loaded the first time a transfer needs them instead of
// when the program starts. Debian's libcurl pulls some thirty libraries in
// (GnuTLS, LDAP, Kerberos, SSH, RTMP among them) whose loading and set-up cost
// the start about as much as building the whole window; loaded later, that
// happens on the poller's thread once the window is shown.

#include <curl/curl.h>

#include <memory>

namespace tandrel {

struct CurlApi {
  decltype(&curl_global_init) global_init;
  decltype(&curl_easy_init) easy_init;
  decltype(&curl_easy_cleanup) easy_cleanup;
  decltype(&curl_easy_setopt) easy_setopt;
  decltype(&curl_easy_getinfo) easy_getinfo;
  decltype(&curl_easy_strerror) easy_strerror;
  decltype(&curl_free) free;
  decltype(&curl_multi_init) multi_init;
  decltype(&curl_multi_cleanup) multi_cleanup;
  decltype(&curl_multi_add_handle) multi_add_handle;
  decltype(&curl_multi_remove_handle) multi_remove_handle;
  decltype(&curl_multi_perform) multi_perform;
  decltype(&curl_multi_poll) multi_poll;
  decltype(&curl_multi_info_read) multi_info_read;
  decltype(&curl_slist_append) slist_append;
  decltype(&curl_slist_free_all) slist_free_all;
  decltype(&curl_url) url;
  decltype(&curl_url_cleanup) url_cleanup;
  decltype(&curl_url_get) url_get;
  decltype(&curl_url_set) url_set;
  decltype(&curl_version_info) version_info;
};

// Loads libcurl and runs its global set-up, once, from whichever thread asks
// first. Throws std::runtime_error when the library or one of its functions
// is missing.
const CurlApi& curl();

// Owners over curl's handles, freed through the loaded functions above; an
// owner only exists once curl() has succeeded, so freeing never loads anything.
template <typename T, auto freigabe>
struct CurlFreigabe {
  void operator()(T* zeiger) const { (curl().*freigabe)(zeiger); }
};
template <typename T, auto freigabe>
using CurlBesitz = std::unique_ptr<T, CurlFreigabe<T, freigabe>>;

using CurlEasy = CurlBesitz<CURL, &CurlApi::easy_cleanup>;
using CurlMulti = CurlBesitz<CURLM, &CurlApi::multi_cleanup>;
using CurlListe = CurlBesitz<curl_slist, &CurlApi::slist_free_all>;
using CurlUrl = CurlBesitz<CURLU, &CurlApi::url_cleanup>;
// A text that curl allocated (a part of a URL, for instance).
using CurlText = CurlBesitz<char, &CurlApi::free>;

// An easy handle added to a multi handle: curl needs it removed before either
// handle is freed, so this owner is declared after both.
class CurlAnmeldung {
 public:
  CurlAnmeldung(CURLM* m, CURL* h) : m_(m), h_(h) { curl().multi_add_handle(m_, h_); }
  ~CurlAnmeldung() { curl().multi_remove_handle(m_, h_); }
  CurlAnmeldung(const CurlAnmeldung&) = delete;
  CurlAnmeldung& operator=(const CurlAnmeldung&) = delete;

 private:
  CURLM* m_;
  CURL* h_;
};

}  // namespace tandrel
