#include "plugins/plugin_speicher.hpp"

#include <ctime>
#include <mutex>
#include <system_error>
#include <utility>

#include "service/datei_zugriff.hpp"

namespace tandrel {

namespace {

namespace fs = std::filesystem;

// What the store file holds before a change.
struct Bestand {
  Json inhalt = Json::object();
  bool kaputt = false;  // exists but cannot be read or parsed, or holds no object
  // Those of a readable existing file, which a rewrite keeps; a new store gets the defaults.
  std::optional<fs::perms> rechte;
};

[[noreturn]] void fehler(const char* grund) {
  throw PluginSpeicherFehler(std::string("Speichern fehlgeschlagen: ") + grund);
}

std::optional<Json> objekt_lesen(const fs::path& pfad) {
  const auto bytes = datei_lesen_begrenzt(pfad, PLUGIN_SPEICHER_MAX_BYTES);
  if (!bytes) {
    return std::nullopt;
  }
  auto wert = json_lesen(*bytes);
  if (!wert || !wert->is_object()) {
    return std::nullopt;
  }
  return wert;
}

Bestand bestand_lesen(const fs::path& pfad) {
  std::error_code code;
  const fs::file_status status = fs::status(pfad, code);
  if (status.type() == fs::file_type::not_found) {
    return {};
  }
  if (code) {
    fehler("Plug-in-Speicher nicht erreichbar");
  }
  // A folder or a device in its place is the user's own; it is neither read nor replaced.
  if (status.type() != fs::file_type::regular) {
    fehler("Plug-in-Speicher ist keine Datei");
  }
  auto inhalt = objekt_lesen(pfad);
  if (!inhalt) {
    return {Json::object(), true, std::nullopt};
  }
  return {std::move(*inhalt), false, status.permissions() & fs::perms::all};
}

std::string zeitstempel() {
  const std::time_t jetzt = std::time(nullptr);
  std::tm ortszeit{};
#ifdef _WIN32
  const bool ok = ::localtime_s(&ortszeit, &jetzt) == 0;
#else
  const bool ok = ::localtime_r(&jetzt, &ortszeit) != nullptr;
#endif
  char text[32] = "00000000_000000";
  if (ok) {
    std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &ortszeit);
  }
  return text;
}

// Keeps a broken store under a name of its own in the same folder, so that the new store
// never destroys what the user may still want to mend. Returns the new name.
fs::path beiseite_legen(const fs::path& pfad) {
  const std::string basis = pfad.filename().string() + ".bak_" + zeitstempel();
  constexpr int max_versuche = 1000;
  for (int nummer = 1; nummer <= max_versuche; ++nummer) {
    const fs::path sicherung = pfad.parent_path() / (nummer == 1 ? basis : basis + "_" + std::to_string(nummer));
    switch (umbenennen_ohne_ersetzen(pfad, sicherung)) {
      case UmbenennenErgebnis::umbenannt:
        return sicherung;
      case UmbenennenErgebnis::ziel_existiert:
        continue;
      case UmbenennenErgebnis::fehlgeschlagen:
        break;
    }
    break;
  }
  fehler("unlesbarer Plug-in-Speicher ließ sich nicht sichern");
}

void speichern_gesperrt(const fs::path& pfad, const std::string& schluessel, const std::string& text) {
  Bestand bestand = bestand_lesen(pfad);
  bestand.inhalt[schluessel] = text;
  const std::string bytes = json_schreiben(bestand.inhalt);
  // A file beyond the limit would be read as broken next time, and every value with it.
  if (bytes.size() > PLUGIN_SPEICHER_MAX_BYTES) {
    fehler("Plug-in-Speicher zu groß");
  }
  std::optional<fs::path> sicherung;
  if (bestand.kaputt) {
    sicherung = beiseite_legen(pfad);
  }
  if (!datei_atomar_schreiben(pfad, bytes, bestand.rechte)) {
    // The old file goes back in its place, so a failed call leaves things as they were.
    if (sicherung) {
      umbenennen_ohne_ersetzen(*sicherung, pfad);
    }
    fehler("Datei nicht schreibbar");
  }
}

}  // namespace

fs::path plugin_speicher_pfad(const fs::path& home) { return home / ".tandrel_plugins.json"; }

void plugin_speichern(const fs::path& home, const std::string& schluessel, const std::string& text) {
  // One lock for read, change and write: two plug-ins storing at once would otherwise both
  // start from the same content, and the later write would drop the earlier member.
  static std::mutex sperre;
  try {
    const std::lock_guard<std::mutex> gesperrt(sperre);
    speichern_gesperrt(plugin_speicher_pfad(home), schluessel, text);
  } catch (const PluginSpeicherFehler&) {
    throw;
  } catch (const std::exception&) {
    fehler("interner Fehler");
  }
}

std::optional<Json> plugin_laden(const fs::path& home, const std::string& schluessel) {
  try {
    const auto inhalt = objekt_lesen(plugin_speicher_pfad(home));
    if (!inhalt) {
      return std::nullopt;
    }
    const auto eintrag = inhalt->find(schluessel);
    if (eintrag == inhalt->end()) {
      return std::nullopt;
    }
    return *eintrag;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<JsonRoh> plugin_laden_roh(const fs::path& home, const std::string& schluessel) {
  try {
    const auto bytes = datei_lesen_begrenzt(plugin_speicher_pfad(home), PLUGIN_SPEICHER_MAX_BYTES);
    if (!bytes) {
      return std::nullopt;
    }
    auto inhalt = json_lesen_roh(*bytes).wert;
    if (!inhalt || inhalt->art != JsonRoh::Art::objekt) {
      return std::nullopt;
    }
    for (auto& [name, wert] : inhalt->glieder) {
      if (name == schluessel) {
        return std::move(wert);
      }
    }
    return std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

}  // namespace tandrel
