#include "service/curl_api.hpp"

#include <mutex>
#include <stdexcept>
#include <string>

#ifndef _WIN32
#include <dlfcn.h>
#endif

namespace tandrel {
namespace {

#ifdef _WIN32

// Windows links libcurl as usual: its loader has no such chain to pay for.
CurlApi curl_verbunden() {
  return {
      &curl_global_init,         &curl_easy_init,     &curl_easy_cleanup, &curl_easy_setopt,     &curl_easy_getinfo,
      &curl_easy_strerror,       &curl_free,          &curl_multi_init,   &curl_multi_cleanup,   &curl_multi_add_handle,
      &curl_multi_remove_handle, &curl_multi_perform, &curl_multi_poll,   &curl_multi_info_read, &curl_slist_append,
      &curl_slist_free_all,      &curl_url,           &curl_url_cleanup,  &curl_url_get,         &curl_url_set,
      &curl_version_info};
}

#else

template <typename Zeiger>
void symbol_holen(void* bibliothek, const char* name, Zeiger& ziel) {
  void* adresse = dlsym(bibliothek, name);
  if (!adresse) throw std::runtime_error(std::string("libcurl ohne ") + name);
  ziel = reinterpret_cast<Zeiger>(adresse);
}

CurlApi curl_verbunden() {
  // Never closed: transfers may run until the process ends.
  void* b = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
  if (!b) {
    const char* grund = dlerror();
    throw std::runtime_error(std::string("libcurl lässt sich nicht laden: ") + (grund ? grund : "?"));
  }
  CurlApi api{};
  symbol_holen(b, "curl_global_init", api.global_init);
  symbol_holen(b, "curl_easy_init", api.easy_init);
  symbol_holen(b, "curl_easy_cleanup", api.easy_cleanup);
  symbol_holen(b, "curl_easy_setopt", api.easy_setopt);
  symbol_holen(b, "curl_easy_getinfo", api.easy_getinfo);
  symbol_holen(b, "curl_easy_strerror", api.easy_strerror);
  symbol_holen(b, "curl_free", api.free);
  symbol_holen(b, "curl_multi_init", api.multi_init);
  symbol_holen(b, "curl_multi_cleanup", api.multi_cleanup);
  symbol_holen(b, "curl_multi_add_handle", api.multi_add_handle);
  symbol_holen(b, "curl_multi_remove_handle", api.multi_remove_handle);
  symbol_holen(b, "curl_multi_perform", api.multi_perform);
  symbol_holen(b, "curl_multi_poll", api.multi_poll);
  symbol_holen(b, "curl_multi_info_read", api.multi_info_read);
  symbol_holen(b, "curl_slist_append", api.slist_append);
  symbol_holen(b, "curl_slist_free_all", api.slist_free_all);
  symbol_holen(b, "curl_url", api.url);
  symbol_holen(b, "curl_url_cleanup", api.url_cleanup);
  symbol_holen(b, "curl_url_get", api.url_get);
  symbol_holen(b, "curl_url_set", api.url_set);
  symbol_holen(b, "curl_version_info", api.version_info);
  return api;
}

#endif

}  // namespace

const CurlApi& curl() {
  static CurlApi api{};
  static std::once_flag einmal;
  // A failed load throws out of call_once, which leaves the flag unset: the
  // next transfer tries again and reports the failure in turn.
  std::call_once(einmal, [] {
    CurlApi neu = curl_verbunden();
    // Every transfer starts here, so the global set-up precedes all of them.
    neu.global_init(CURL_GLOBAL_DEFAULT);
    api = neu;
  });
  return api;
}

}  // namespace tandrel
