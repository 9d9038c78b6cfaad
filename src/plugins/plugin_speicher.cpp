#include "plugins/plugin_speicher.hpp"

#include <chrono>
#include <ctime>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include "files/datei_zugriff.hpp"
#include "text/ortszeit.hpp"

namespace tandrel {

namespace {

namespace fs = std::filesystem;

// How long a store waits for another console's store before it gives up.
constexpr std::chrono::seconds SPERR_GEDULD{2};

// One member as the file holds it, `"key": value`, and where its value starts.
struct Mitglied {
  std::string schluessel;
  std::string text;
  std::size_t wert_ab = 0;
};

// The store object as written text, member by member: a store changes one member and
// joins the rest unchanged, instead of reading and writing every member again.
struct Mitglieder {
  std::vector<Mitglied> liste;
  std::unordered_map<std::string, std::size_t> stelle;

  void setzen(const std::string& schluessel, const Json& wert) {
    Mitglied neu{schluessel, json_schreiben(Json(schluessel)) + ": ", 0};
    neu.wert_ab = neu.text.size();
    neu.text += json_schreiben(wert);
    const auto gefunden = stelle.find(schluessel);
    if (gefunden != stelle.end()) {
      liste[gefunden->second] = std::move(neu);
      return;
    }
    stelle.emplace(schluessel, liste.size());
    liste.push_back(std::move(neu));
  }

  // The writer's form of the whole object: {"a": 1, "b": 2}.
  std::size_t laenge() const {
    std::size_t summe = 2;
    for (const Mitglied& m : liste) summe += m.text.size();
    return summe + (liste.empty() ? 0 : 2 * (liste.size() - 1));
  }
  std::string zusammen() const {
    std::string aus;
    aus.reserve(laenge());
    aus += '{';
    for (std::size_t i = 0; i < liste.size(); ++i) {
      if (i > 0) aus += ", ";
      aus += liste[i].text;
    }
    aus += '}';
    return aus;
  }

  // `ersetzt` names the member that is about to get a new value: it keeps its place, but
  // its old value is not written for nothing.
  static Mitglieder aus(const Json& objekt, const std::string& ersetzt) {
    Mitglieder m;
    m.liste.reserve(objekt.size());
    for (const auto& [schluessel, wert] : objekt.items()) {
      if (schluessel == ersetzt) {
        m.stelle.emplace(schluessel, m.liste.size());
        m.liste.push_back({schluessel, {}, 0});
      } else {
        m.setzen(schluessel, wert);
      }
    }
    return m;
  }
};

// The last content this process read or wrote, kept for the file it came from. It is used
// only while the file is still that one (same identity): a write by another process, which
// goes through a new file, or an edit in place makes it stale, and the file is read anew.
struct Zwischenstand {
  DateiKennung kennung;
  Mitglieder inhalt;
};

std::mutex sperre;
std::optional<Zwischenstand> zwischenstand;  // guarded by sperre

// What the store file holds before a change.
struct Bestand {
  Mitglieder inhalt;
  bool kaputt = false;  // exists but cannot be read or parsed, or holds no object
  // Those of a readable existing file, which a rewrite keeps; a new store gets the defaults.
  std::optional<fs::perms> rechte;
};

[[noreturn]] void speichern_fehlgeschlagen(const char* grund) {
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

// Whether the content kept in memory is still that of the file the path names.
bool zwischenstand_gilt(const fs::path& pfad) {
  if (!zwischenstand) {
    return false;
  }
  const auto kennung = datei_kennung(pfad);
  return kennung && *kennung == zwischenstand->kennung;
}

Bestand bestand_lesen(const fs::path& pfad, const std::string& schluessel) {
  std::error_code code;
  const fs::file_status status = fs::status(pfad, code);
  if (status.type() == fs::file_type::not_found) {
    return {};
  }
  if (code) {
    speichern_fehlgeschlagen("Plug-in-Speicher nicht erreichbar");
  }
  // A folder or a device in its place is the user's own; it is neither read nor replaced.
  if (status.type() != fs::file_type::regular) {
    speichern_fehlgeschlagen("Plug-in-Speicher ist keine Datei");
  }
  const auto rechte = status.permissions() & fs::perms::all;
  if (zwischenstand_gilt(pfad)) {
    // Taken over, not copied; a successful write hands it back.
    Bestand bestand{std::move(zwischenstand->inhalt), false, rechte};
    zwischenstand.reset();
    return bestand;
  }
  const auto inhalt = objekt_lesen(pfad);
  if (!inhalt) {
    return {Mitglieder{}, true, std::nullopt};
  }
  return {Mitglieder::aus(*inhalt, schluessel), false, rechte};
}

std::string zeitstempel() {
  const std::string text = ortszeit_text(std::time(nullptr), "%Y%m%d_%H%M%S");
  return text.empty() ? "00000000_000000" : text;
}

// Keeps a broken store under a name of its own in the same folder, so that the new store
// never destroys what the user may still want to mend. Returns the new name.
fs::path beiseite_legen(const fs::path& pfad) {
  // Appended to the path, not to its narrow text, which on Windows would lose
  // what the code page cannot hold.
  fs::path basis = pfad;
  basis += ".bak_" + zeitstempel();
  constexpr int max_versuche = 1000;
  for (int nummer = 1; nummer <= max_versuche; ++nummer) {
    fs::path sicherung = basis;
    if (nummer > 1) {
      sicherung += "_";
      sicherung += std::to_string(nummer);
    }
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
  speichern_fehlgeschlagen("unlesbarer Plug-in-Speicher ließ sich nicht sichern");
}

// The file that receives the write: the target of a link in the store's place, so the
// user's link stays and keeps pointing at the current store.
fs::path schreibziel(const fs::path& pfad) {
  const Endpfad ende = verknuepfungen_folgen(pfad);
  switch (ende.fehler) {
    case EndpfadFehler::keiner:
      return ende.pfad;
    case EndpfadFehler::kreis:
      speichern_fehlgeschlagen("Verknüpfung des Plug-in-Speichers führt im Kreis");
    case EndpfadFehler::ziel_ordner_fehlt:
      speichern_fehlgeschlagen("Verknüpfung des Plug-in-Speichers zeigt in einen fehlenden Ordner");
    case EndpfadFehler::unlesbar:
      break;
  }
  speichern_fehlgeschlagen("Verknüpfung des Plug-in-Speichers nicht lesbar");
}

void speichern_gesperrt(const fs::path& speicher, const std::string& schluessel, const std::string& text) {
  const fs::path pfad = schreibziel(speicher);
  Bestand bestand = bestand_lesen(pfad, schluessel);
  bestand.inhalt.setzen(schluessel, Json(text));
  // A file beyond the limit would be read as broken next time, and every value with it.
  if (bestand.inhalt.laenge() > PLUGIN_SPEICHER_MAX_BYTES) {
    speichern_fehlgeschlagen("Plug-in-Speicher zu groß");
  }
  const std::string bytes = bestand.inhalt.zusammen();
  std::optional<fs::path> sicherung;
  if (bestand.kaputt) {
    sicherung = beiseite_legen(pfad);
  }
  zwischenstand.reset();  // whatever happens below, the file is no longer the one it describes
  if (!datei_atomar_schreiben(pfad, bytes, bestand.rechte)) {
    // The old file goes back in its place, so a failed call leaves things as they were.
    if (sicherung) {
      umbenennen_ohne_ersetzen(*sicherung, pfad);
    }
    speichern_fehlgeschlagen("Datei nicht schreibbar");
  }
  // Taken under the file lock, so no other console's store can come between the write and this.
  if (const auto kennung = datei_kennung(pfad)) {
    zwischenstand = Zwischenstand{*kennung, std::move(bestand.inhalt)};
  }
}

}  // namespace

fs::path plugin_speicher_pfad(const fs::path& home) { return home / ".tandrel_plugins.json"; }

void plugin_speichern(const fs::path& home, const std::string& schluessel, const std::string& text) {
  // Read, change and write under one lock: two stores at once, from two threads or two
  // consoles, would otherwise both start from the same content, and the later write would
  // drop the earlier member.
  try {
    const std::lock_guard<std::mutex> gesperrt(sperre);
    const fs::path speicher = plugin_speicher_pfad(home);
    fs::path sperrdatei = speicher;
    sperrdatei += ".lock";
    const DateiSperre datei_sperre(sperrdatei, SPERR_GEDULD);
    switch (datei_sperre.zustand()) {
      case DateiSperre::Zustand::gehalten:
        break;
      case DateiSperre::Zustand::belegt:
        speichern_fehlgeschlagen("Plug-in-Speicher ist von einem anderen Programm gesperrt");
      case DateiSperre::Zustand::fehlgeschlagen:
        speichern_fehlgeschlagen("Sperrdatei des Plug-in-Speichers nicht anlegbar");
    }
    speichern_gesperrt(speicher, schluessel, text);
  } catch (const PluginSpeicherFehler&) {
    throw;
  } catch (const std::exception&) {
    speichern_fehlgeschlagen("interner Fehler");
  }
}

std::optional<Json> plugin_laden(const fs::path& home, const std::string& schluessel) {
  try {
    const fs::path speicher = plugin_speicher_pfad(home);
    {
      // A store in progress is not waited for: the file then is read as it is.
      const std::unique_lock<std::mutex> gesperrt(sperre, std::try_to_lock);
      if (gesperrt.owns_lock() && zwischenstand_gilt(speicher)) {
        const Mitglieder& bekannt = zwischenstand->inhalt;
        const auto gefunden = bekannt.stelle.find(schluessel);
        if (gefunden == bekannt.stelle.end()) {
          return std::nullopt;
        }
        const Mitglied& m = bekannt.liste[gefunden->second];
        return json_lesen(std::string_view(m.text).substr(m.wert_ab));
      }
    }
    const auto inhalt = objekt_lesen(speicher);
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
