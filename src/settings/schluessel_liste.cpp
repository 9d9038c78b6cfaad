#include "settings/schluessel_liste.hpp"

#include "settings/browser.hpp"
#include "ui/aussehen.hpp"
#include "ui/dokument.hpp"
#include "ui/fehlertext.hpp"

namespace tandrel {
namespace {

constexpr std::size_t NAMENSBREITE = 11;

std::string text_von(const Json* wert) { return wert ? textform(*wert) : std::string(); }

}  // namespace

ProviderListe provider_liste(const Json& dokument) {
  ProviderListe liste;
  const Json* provider = feld(dokument, "provider");
  if (!provider || !provider->is_array()) return liste;
  for (const Json& eintrag : *provider) {
    if (!eintrag.is_object()) continue;
    std::string name = text_von(feld(eintrag, "provider"));
    const bool gesetzt = !ist_leer(feld(eintrag, "gesetzt"));
    std::string kopf = std::string(gesetzt ? "●" : "○") + " " + name;
    const std::size_t zeichen = zeichenzahl(name);
    if (zeichen < NAMENSBREITE) kopf.append(NAMENSBREITE - zeichen, ' ');
    ProviderZeile zeile{std::move(kopf), gesetzt ? SIGNAL : FAINT, "aktiv", {}};
    if (!gesetzt) {
      std::string anmeldung = text_von(feld(eintrag, "anmeldung"));
      zeile.hinweis = "Key holen: " + anmeldung;
      if (oeffenbare_adresse(anmeldung)) zeile.adresse = std::move(anmeldung);
    }
    liste.zeilen.push_back(std::move(zeile));
    liste.namen.push_back(std::move(name));
  }
  return liste;
}

Meldung key_speichern_meldung(const Ergebnis& e, const std::string& provider) {
  if (e.ist_status()) {
    if (e.status == 401) return {"Schlüssel falsch", ALARM};
    if (e.status == 400) return {"Unbekannter Provider (400)", ALARM};
    return {"Fehler " + std::to_string(e.status), ALARM};
  }
  if (!e.ok()) return {fehlermeldung(e, 50), ALARM};
  if (!e.wert.is_object()) return {kuerze(KEIN_JSON_OBJEKT, 50), ALARM};
  std::string aktiv;
  if (const Json* liste = feld(e.wert, "aktiv")) {
    if (!liste->is_array() && !liste->is_null()) return {"aktiv ist keine Liste", ALARM};
    if (liste->is_array()) {
      for (const Json& quelle : *liste) {
        if (!aktiv.empty()) aktiv += ", ";
        aktiv += textform(quelle);
      }
    }
  }
  return {"✓ " + provider + " gespeichert. Aktive Quellen: " + aktiv, SIGNAL};
}

Meldung keys_laden_fehler(const Ergebnis& e) {
  return {"Keys laden fehlgeschlagen: " + kuerze(e.meldung, 40), ALARM};
}

}  // namespace tandrel
