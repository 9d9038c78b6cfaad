#include "settings/update_datei.hpp"

#include <memory>
#include <system_error>

#include "files/datei_zugriff.hpp"
#include "text/pfad.hpp"

namespace tandrel {

void neu_entfernen(const std::filesystem::path& neu) {
  std::error_code fehler;
  std::filesystem::remove(neu, fehler);
}

std::optional<std::string> update_pruefen_und_schreiben(std::string_view bytes, const std::string& erwartet,
                                                        const std::filesystem::path& neu) {
  std::optional<std::string> fehler;
  if (bytes.size() < MIN_UPDATE_BYTES) {
    fehler = "Download zu klein";
  } else if (const std::string ist = sha256_hex(bytes); erwartet.empty() || ist.empty() || ist != erwartet) {
    fehler = "Prüfsumme stimmt nicht — Update verworfen";
  } else {
    using std::filesystem::perms;
    const perms ausfuehrbar =
        perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
    if (!datei_atomar_schreiben(neu, bytes, ausfuehrbar)) {
      fehler = "Datei nicht schreibbar: " + pfad_als_utf8(neu.filename());
    }
  }
  if (fehler) neu_entfernen(neu);
  return fehler;
}

}  // namespace tandrel
