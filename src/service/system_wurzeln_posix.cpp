#include "service/system_wurzeln.hpp"

#include "files/openssl_api.hpp"
#include "service/curl_api.hpp"

#include <curl/curl.h>

namespace tandrel {

void system_wurzeln_laden(X509_STORE* wurzeln) {
  const curl_version_info_data* version = curl().version_info(CURLVERSION_NOW);
  // The bundle file is read whole; a directory is only read for want of one,
  // as its lookup adds certificates while connections verify against the store.
  if (version->cainfo) {
    openssl().store_load_file(wurzeln, version->cainfo);
  } else if (version->capath) {
    openssl().store_load_path(wurzeln, version->capath);
  }
}

}  // namespace tandrel
