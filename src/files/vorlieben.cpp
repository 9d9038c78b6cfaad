/*
 * Reads and writes two boolean preferences as members of a JSON object. Loading and saving both
 * start from vorlieben_objekt, whose empty object for a bad file means defaults to the one and a
 * fresh start to the other. Saving then sets its two members in that object, resolves links and
 * replaces the file.
 */
#include "files/vorlieben.hpp"

#include "files/datei_zugriff.hpp"
#include "json/json_text.hpp"

namespace tandrel {
namespace {

constexpr const char* BENACHRICHTIGUNGEN = "benachrichtigungen";
constexpr const char* HOHER_KONTRAST = "hoher_kontrast";

// Touches wert only for a boolean member, so the caller's value is the default: "hoher_kontrast":
// 1 leaves it false.
void schalter_lesen(const Json& objekt, const char* name, bool& wert) {
  const auto eintrag = objekt.find(name);
  if (eintrag != objekt.end() && eintrag->is_boolean()) wert = eintrag->get<bool>();
}

// The file's object, or an empty one for anything else.
Json vorlieben_objekt(const std::filesystem::path& datei) {
  const auto bytes = datei_lesen_begrenzt(datei, VORLIEBEN_DATEI_MAX_BYTES);
  if (!bytes) return Json::object();
  auto wert = json_lesen(*bytes);
  if (!wert || !wert->is_object()) return Json::object();
  // Returning *wert without the move would copy the whole object.
  return std::move(*wert);
}

}  // namespace

std::filesystem::path vorlieben_pfad(const std::filesystem::path& home) {
  return home / ".tandrel_client_einstellungen.json";
}

Vorlieben vorlieben_laden(const std::filesystem::path& datei) {
  Vorlieben v;
  try {
    const Json objekt = vorlieben_objekt(datei);
    schalter_lesen(objekt, BENACHRICHTIGUNGEN, v.benachrichtigungen);
    schalter_lesen(objekt, HOHER_KONTRAST, v.hoher_kontrast);
  } catch (...) {
    // Not v: its first switch may already be read when the exception comes.
    return Vorlieben{};
  }
  return v;
}

bool vorlieben_speichern(const std::filesystem::path& datei, const Vorlieben& v) {
  std::string bytes;
  try {
    Json objekt = vorlieben_objekt(datei);
    objekt[BENACHRICHTIGUNGEN] = v.benachrichtigungen;
    objekt[HOHER_KONTRAST] = v.hoher_kontrast;
    bytes = json_schreiben(objekt);
  } catch (...) {
    return false;
  }
  // A link in the file's place (into a dotfiles folder, say) stays: its target is replaced.
  const Endpfad ziel = verknuepfungen_folgen(datei);
  if (ziel.fehler != EndpfadFehler::keiner) return false;
  return datei_atomar_schreiben(ziel.pfad, bytes,
                                std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace tandrel
