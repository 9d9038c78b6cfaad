/*
 * Stores the client's token as a one-member JSON object under the home folder and reads it back; a
 * failed load and a stored empty token look the same to the caller.
 */
#include "files/token_datei.hpp"

#include "files/datei_zugriff.hpp"
#include "json/json_text.hpp"

namespace tandrel {

std::filesystem::path token_pfad(const std::filesystem::path& home) { return home / ".tandrel_client.json"; }

std::string token_laden(const std::filesystem::path& datei) {
  try {
    const auto bytes = datei_lesen_begrenzt(datei, TOKEN_DATEI_MAX_BYTES);
    if (!bytes) {
      return {};
    }
    const auto wert = json_lesen(*bytes);
    if (!wert || !wert->is_object()) {
      return {};
    }
    const auto eintrag = wert->find("token");
    // A token such as 7 is refused, not converted to text.
    if (eintrag == wert->end() || !eintrag->is_string()) {
      return {};
    }
    return eintrag->get<std::string>();
  } catch (...) {
    return {};
  }
}

bool token_speichern(const std::filesystem::path& datei, const std::string& token) {
  std::string bytes;
  // The text is built in full before the file is touched, so a failure here leaves the old token
  // in place.
  try {
    Json inhalt = Json::object();
    inhalt["token"] = token;
    bytes = json_schreiben(inhalt);
  } catch (...) {
    return false;
  }
  // Owner-only on every save, also over an existing wider file: the token is a secret.
  return datei_atomar_schreiben(datei, bytes, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace tandrel
