// One plug-in store into a store file of about 7.6 MiB, as NOTIZEN makes it after every
// typing pause: the store as the console does it, against the straightforward way of
// reading, parsing, changing, writing and syncing the whole object at every call. Also
// shows where the straightforward way spends its time.

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "files/datei_zugriff.hpp"
#include "json/json_text.hpp"
#include "plugins/plugin_speicher.hpp"

using namespace tandrel;
using Uhr = std::chrono::steady_clock;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t GROESSE = 7'969'178;  // 7.6 MiB
constexpr int WIEDERHOLUNGEN = 8;

double millisekunden(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double mittel_ms(const std::function<void(int)>& schritt) {
  const auto start = Uhr::now();
  for (int i = 0; i < WIEDERHOLUNGEN; ++i) schritt(i);
  return millisekunden(Uhr::now() - start) / WIEDERHOLUNGEN;
}

std::string notiz(int i) { return "Einkauf: Äpfel, Brot — Stand " + std::to_string(i); }

// Many plug-ins' small values.
Json viele_eintraege() {
  Json j = Json::object();
  std::size_t groesse = 0;
  for (int i = 0; groesse < GROESSE; ++i) {
    std::string schluessel = "plugin" + std::to_string(i % 50) + ".wert" + std::to_string(i);
    std::string text = "Eintrag " + std::to_string(i) + ": Prüfung läuft, Größe " + std::string(260, 'x');
    groesse += json_schreiben(Json(schluessel)).size() + json_schreiben(Json(text)).size() + 4;
    j[std::move(schluessel)] = std::move(text);
  }
  return j;
}

// One long note and a few small values.
Json eine_grosse_notiz() {
  Json j = Json::object();
  j["queue.filter"] = "offen";
  std::string text;
  std::size_t geschrieben = 0;  // as the file holds it, with escapes
  while (geschrieben < GROESSE) {
    const std::string zeile = "Zeile " + std::to_string(geschrieben) + ": Maße prüfen, Öl wechseln.\n";
    geschrieben += json_schreiben(Json(zeile)).size() - 2;
    text += zeile;
  }
  j["notizen.text"] = text;
  j["queue.sortierung"] = "neu zuerst";
  return j;
}

// What a store did before: everything anew at every call.
void gerade_heraus(const fs::path& home, const std::string& schluessel, const std::string& text) {
  const fs::path pfad = plugin_speicher_pfad(home);
  Json inhalt = json_lesen(*datei_lesen_begrenzt(pfad, PLUGIN_SPEICHER_MAX_BYTES)).value();
  inhalt[schluessel] = text;
  if (!datei_atomar_schreiben(pfad, json_schreiben(inhalt), std::nullopt)) std::abort();
}

void messen(const char* titel, const Json& anfang, const std::function<std::string(int)>& wert) {
  char vorlage[] = "/tmp/tandrel-bench-XXXXXX";
  if (!::mkdtemp(vorlage)) std::abort();
  const fs::path home = vorlage;
  const fs::path pfad = plugin_speicher_pfad(home);
  const std::string bytes = json_schreiben(anfang);
  if (!datei_atomar_schreiben(pfad, bytes, std::nullopt)) std::abort();
  std::printf("== %s: %.2f MiB, %zu Mitglieder\n", titel, bytes.size() / 1048576.0, anfang.size());

  // Where the straightforward way spends its time.
  const double lesen = mittel_ms([&](int) { (void)datei_lesen_begrenzt(pfad, PLUGIN_SPEICHER_MAX_BYTES); });
  Json geparst;
  const double parsen = mittel_ms([&](int) { geparst = json_lesen(bytes).value(); });
  std::string geschrieben;
  const double serialisieren = mittel_ms([&](int) { geschrieben = json_schreiben(geparst); });
  const double schreiben = mittel_ms([&](int) {
    if (!datei_atomar_schreiben(home / "probe.json", geschrieben, std::nullopt)) std::abort();
  });
  std::printf("  Anteile: lesen %.1f ms, parsen %.1f ms, serialisieren %.1f ms, schreiben+fsync+rename %.1f ms\n",
              lesen, parsen, serialisieren, schreiben);

  const double vorher = mittel_ms([&](int i) { gerade_heraus(home, "notizen.text", wert(i)); });
  const auto start = Uhr::now();
  plugin_speichern(home, "notizen.text", wert(-1));
  const double erster = millisekunden(Uhr::now() - start);
  const double nachher = mittel_ms([&](int i) { plugin_speichern(home, "notizen.text", wert(i)); });
  std::printf("  store, alles neu je Aufruf:        %.1f ms\n", vorher);
  std::printf("  store der Konsole, erster Aufruf:  %.1f ms\n", erster);
  std::printf("  store der Konsole, weitere Aufrufe: %.1f ms\n", nachher);
  std::printf("  Verhältnis: %.1f : 1\n", vorher / nachher);
  fs::remove_all(home);
}

}  // namespace

int main() {
  messen("Viele kleine Einträge", viele_eintraege(), notiz);
  const std::string grosse = eine_grosse_notiz()["notizen.text"].get<std::string>();
  messen("Eine große Notiz", eine_grosse_notiz(), [&](int i) { return grosse + std::to_string(i); });
  return 0;
}
