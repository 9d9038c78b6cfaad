#include "plugins/plugin_namen.hpp"

#include <algorithm>
#include <system_error>

#include "files/datei_zugriff.hpp"
#include "json/json_text.hpp"
#include "text/pfad.hpp"

namespace tandrel {

std::optional<std::vector<std::string>> aktivliste_lesen(const std::filesystem::path& modul_ordner) {
  const auto bytes = datei_lesen_begrenzt(modul_ordner / "plugins_aktiv.json", AKTIVLISTE_MAX_BYTES);
  if (!bytes) return std::nullopt;
  const auto dokument = json_lesen(*bytes);
  if (!dokument || !dokument->is_object()) return std::nullopt;
  const auto aktiv = dokument->find("aktiv");
  if (aktiv == dokument->end()) return std::nullopt;
  if (aktiv->is_string()) {
    std::string name = aktiv->get<std::string>();
    if (name.empty()) return std::nullopt;
    return std::vector<std::string>{std::move(name)};
  }
  if (!aktiv->is_array() || aktiv->empty()) return std::nullopt;
  std::vector<std::string> namen;
  for (const auto& eintrag : *aktiv) {
    if (eintrag.is_string()) namen.push_back(eintrag.get<std::string>());
  }
  return namen;
}

std::vector<std::string> zu_versuchende_namen(const std::filesystem::path& modul_ordner) {
  std::error_code fehler;
  if (!std::filesystem::is_directory(modul_ordner, fehler)) return {};
  if (auto liste = aktivliste_lesen(modul_ordner)) return *liste;

  std::vector<std::string> namen;
  std::filesystem::directory_iterator it(modul_ordner, fehler);
  if (fehler) return {};
  for (const std::filesystem::directory_iterator ende; it != ende; it.increment(fehler)) {
    namen.push_back(pfad_als_utf8(it->path().filename()));
  }
  if (fehler) return {};
  // Byte order of UTF-8 is code point order.
  std::sort(namen.begin(), namen.end());
  return namen;
}

bool ist_ordnername(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace tandrel
