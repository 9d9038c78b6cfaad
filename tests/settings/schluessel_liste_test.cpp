// The provider list and the texts of a key save.

#include <gtest/gtest.h>

#include "json/json_text.hpp"
#include "settings/schluessel_liste.hpp"
#include "ui/aussehen.hpp"

namespace tandrel {
namespace {

TEST(SchluesselListeTest, ZeilenMitMarkeBreiteUndHinweis) {
  const Json d = *json_lesen(R"({"provider": [
      {"provider": "groq", "gesetzt": true},
      {"provider": "openrouter1", "gesetzt": false, "anmeldung": "https://x.example/keys"},
      {"provider": "sehr-langer-name", "gesetzt": "ja"},
      {"provider": "übel", "gesetzt": [], "anmeldung": "[x] $y"},
      "kein Objekt",
      {"provider": "nvidia", "gesetzt": 0}
  ]})");
  const ProviderListe l = provider_liste(d);
  EXPECT_EQ(l.namen, (std::vector<std::string>{"groq", "openrouter1", "sehr-langer-name", "übel", "nvidia"}));
  const std::vector<ProviderZeile> erwartet = {
      {"● groq       ", SIGNAL, "aktiv"},
      {"○ openrouter1", FAINT, "Key holen: https://x.example/keys", "https://x.example/keys"},
      {"● sehr-langer-name", SIGNAL, "aktiv"},
      {"○ übel       ", FAINT, "Key holen: [x] $y"},
      {"○ nvidia     ", FAINT, "Key holen: "},
  };
  EXPECT_EQ(l.zeilen, erwartet);
}

TEST(SchluesselListeTest, NurEineOeffenbareAnmeldungWirdZumVerweis) {
  const Json d = *json_lesen(R"j({"provider": [
      {"provider": "a", "gesetzt": false, "anmeldung": "https://a.example/keys"},
      {"provider": "b", "gesetzt": false, "anmeldung": "http://b.example/keys"},
      {"provider": "c", "gesetzt": false, "anmeldung": "javascript:alert(1)"},
      {"provider": "d", "gesetzt": false, "anmeldung": "https://d.example/\u0000x"},
      {"provider": "e", "gesetzt": false, "anmeldung": 5},
      {"provider": "f", "gesetzt": true, "anmeldung": "https://f.example/keys"}
  ]})j");
  std::vector<std::string> adressen;
  for (const ProviderZeile& z : provider_liste(d).zeilen) adressen.push_back(z.adresse);
  EXPECT_EQ(adressen, (std::vector<std::string>{"https://a.example/keys", "", "", "", "", ""}));
}

TEST(SchluesselListeTest, OhneProviderListeIstAllesLeer) {
  for (const char* d : {R"({})", R"({"provider": null})", R"({"provider": "groq"})", R"([1])"}) {
    const ProviderListe l = provider_liste(*json_lesen(d));
    EXPECT_TRUE(l.namen.empty()) << d;
    EXPECT_TRUE(l.zeilen.empty()) << d;
  }
}

TEST(SchluesselListeTest, TexteDesSpeicherns) {
  struct Fall {
    Ergebnis e;
    Meldung m;
  };
  const Fall faelle[] = {
      {Ergebnis::json(*json_lesen(R"({"aktiv": ["groq", "nvidia"]})")),
       {"✓ groq gespeichert. Aktive Quellen: groq, nvidia", SIGNAL}},
      {Ergebnis::json(*json_lesen(R"({})")), {"✓ groq gespeichert. Aktive Quellen: ", SIGNAL}},
      {Ergebnis::json(*json_lesen(R"({"aktiv": []})")), {"✓ groq gespeichert. Aktive Quellen: ", SIGNAL}},
      {Ergebnis::json(*json_lesen(R"({"aktiv": "groq"})")), {"aktiv ist keine Liste", ALARM}},
      {Ergebnis::json(*json_lesen(R"([])")), {"Antwort ist kein JSON-Objekt", ALARM}},
      {Ergebnis::status_von(401), {"Schlüssel falsch", ALARM}},
      {Ergebnis::status_von(400), {"Unbekannter Provider (400)", ALARM}},
      {Ergebnis::status_von(503), {"Fehler 503", ALARM}},
      {Ergebnis::fehler(std::string(60, 'z')), {std::string(50, 'z'), ALARM}},
  };
  for (const Fall& f : faelle) EXPECT_EQ(key_speichern_meldung(f.e, "groq"), f.m);
  EXPECT_EQ(keys_laden_fehler(Ergebnis::status_von(500)), (Meldung{"Keys laden fehlgeschlagen: HTTP 500", ALARM}));
}

}  // namespace
}  // namespace tandrel
