#pragma once
// The provider keys as the settings window shows them: the rows of the
// provider list, the names of the combo box, and the outcome texts of a save.

#include <string>
#include <vector>

#include "json/json_text.hpp"
#include "service/ergebnis.hpp"
#include "settings/update_meta.hpp"

namespace tandrel {

struct ProviderZeile {
  std::string kopf;     // "● name" or "○ name", the name filled to 11 characters
  std::string farbe;    // SIGNAL when a key is set, else FAINT
  std::string hinweis;  // "aktiv" or "Key holen: {anmeldung}"
  // The address that a click on the hint opens; empty where the hint is plain
  // text (a set key, or an address that oeffenbare_adresse refuses).
  std::string adresse{};
  bool operator==(const ProviderZeile&) const = default;
};

struct ProviderListe {
  std::vector<std::string> namen;  // for the combo box, in list order
  std::vector<ProviderZeile> zeilen;
};

// The key list document: its `provider` records in order. A document that is
// no object, a `provider` that is no list and records that are no objects
// count as no providers; a missing member reads as an empty text.
ProviderListe provider_liste(const Json& dokument);

// "✓ {provider} gespeichert. Aktive Quellen: {aktiv}" for a save the service
// took, else the failure text of the key section.
Meldung key_speichern_meldung(const Ergebnis& e, const std::string& provider);

// A failed load of the key list, in the key section's message.
Meldung keys_laden_fehler(const Ergebnis& e);

}  // namespace tandrel
