/*
 * Works on a libcurl URL handle made for each call: one function splits an address into scheme,
 * host and port, the other resolves a Location, which is first tested for blanks and control
 * bytes.
 */
#include "service/weiterleitung.hpp"

#include <curl/curl.h>

#include <cctype>
#include <string_view>

#include "service/curl_api.hpp"

namespace tandrel {

bool hat_steuerzeichen(std::string_view text) {
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f) return true;
  }
  return false;
}

std::optional<Herkunft> herkunft(const std::string& url) {
  CurlUrl u(curl().url());
  if (!u) return std::nullopt;
  if (curl().url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char *schema = nullptr, *host = nullptr, *port = nullptr;
  // CURLU_DEFAULT_PORT fills in a port the address leaves out, so an https address without one
  // yields 443 and compares equal to the same address with :443.
  const bool gelesen = curl().url_get(u.get(), CURLUPART_SCHEME, &schema, 0) == CURLUE_OK &&
                       curl().url_get(u.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
                       curl().url_get(u.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK;
  // Owned before the check, because the scheme and host may have been read already when a later
  // part fails.
  CurlText schema_text(schema), host_text(host), port_text(port);
  if (!gelesen) return std::nullopt;
  Herkunft h{schema, host, port};
  for (char& c : h.schema) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : h.host) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return h;
}

std::string aufloesen(const std::string& basis, const std::string& location) {
  if (location.empty() || location.find_first_of(" \t") != std::string::npos || hat_steuerzeichen(location)) return {};
  CurlUrl u(curl().url());
  if (!u) return {};
  char* voll = nullptr;
  // Setting a URL on a handle that already holds one resolves it against that one, so basis must
  // go first: path /x/y with ../z gives /z.
  const bool gelesen =
      curl().url_set(u.get(), CURLUPART_URL, basis.c_str(), 0) == CURLUE_OK &&
      curl().url_set(u.get(), CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
      curl().url_get(u.get(), CURLUPART_URL, &voll, 0) == CURLUE_OK;
  CurlText voll_text(voll);
  return gelesen ? std::string(voll) : std::string();
}

}  // namespace tandrel
