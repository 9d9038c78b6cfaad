#include "views/belegschaft_modell.hpp"

#include <algorithm>

#include "ui/dokument.hpp"
#include "ui/aussehen.hpp"
#include "ui/leer_hinweis.hpp"
#include "views/anzeige.hpp"

namespace tandrel {

const KategorieFarbe CAT_COLOR[3] = {{"reasoning", TEAL}, {"general", BLUE}, {"code", "#f4b03c"}};

const ProviderFarbe PROV_COLOR[10] = {
    {"nvidia", "#76b900"},     {"groq", "#f55036"},       {"cerebras", "#ff6b35"}, {"google", "#4285f4"},
    {"github", "#e6edf3"},     {"mistral", "#ff7000"},    {"openrouter", "#6566f1"}, {"sambanova", "#00b3e6"},
    {"cloudflare", "#f48120"}, {"huggingface", "#ffcc00"},
};

namespace {

constexpr double LATENZ_OHNE_WERT = 99.0;
// A counter (ZAHL_ZEICHEN) and a provider chip (PROVIDER_ZEICHEN) are
// single-line labels cut by the shared display widths.
// A maker's city is compared with every model id; a city of megabytes would
// make that seconds of work on the UI thread. Model names are far shorter, so
// only the first characters of a city take part.
constexpr std::size_t STADT_ZEICHEN = 256;

// An object member read as an object; blank or another type gives an empty one.
const Json& objekt_oder_leer(const Json* wert) {
  static const Json LEER = Json::object();
  return (wert && wert->is_object()) ? *wert : LEER;
}

double als_zahl(const Json* wert, double ersatz) {
  return (wert && wert->is_number()) ? wert->get<double>() : ersatz;
}

// The part of an id after its last "/"; the whole id when it has none.
std::string kurzname(const std::string& id) {
  const auto strich = id.rfind('/');
  return strich == std::string::npos ? id : id.substr(strich + 1);
}

std::vector<ProviderChip> chips_von(const Json& prov) {
  struct Eintrag {
    double anzahl;
    ProviderChip chip;
  };
  std::vector<Eintrag> eintraege;
  for (const auto& [name, anzahl] : prov.items()) {
    eintraege.push_back({als_zahl(&anzahl, 0.0),
                         {name,
                          einzeilig(name, PROVIDER_ZEICHEN) + " " + einzeilig(textform(anzahl), ZAHL_ZEICHEN),
                          provider_farbe(name)}});
  }
  std::stable_sort(eintraege.begin(), eintraege.end(),
                   [](const Eintrag& a, const Eintrag& b) { return a.anzahl > b.anzahl; });
  std::vector<ProviderChip> chips;
  chips.reserve(eintraege.size());
  for (auto& e : eintraege) chips.push_back(std::move(e.chip));
  return chips;
}

PoolSektion sektion_von(const Json& modelle, const KategorieFarbe& kategorie,
                        const std::vector<std::string>& team_cities) {
  std::vector<std::pair<double, const Json*>> gewaehlt;
  for (const Json& modell : modelle) {
    const Json* kat = feld(modell, "kategorie");
    if (!kat || !kat->is_string() || kat->get_ref<const Json::string_t&>() != kategorie.name) continue;
    if (ist_leer(feld(modell, "live"))) continue;
    gewaehlt.emplace_back(als_zahl(feld(modell, "latenz_s"), LATENZ_OHNE_WERT), &modell);
  }
  std::stable_sort(gewaehlt.begin(), gewaehlt.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  PoolSektion s;
  s.farbe = kategorie.farbe;
  s.kopf = " " + gross(kategorie.name) + " · " + std::to_string(gewaehlt.size()) + " live";
  s.zellen.reserve(gewaehlt.size());
  for (const auto& [latenz, modell] : gewaehlt) {
    PoolZelle z;
    const std::string id = text_wenn_fehlend(feld(*modell, "id"), "");
    z.in_einsatz = im_einsatz(id, team_cities);
    z.provider_zeile = '[';
    z.provider_zeile += text_wenn_fehlend(feld(*modell, "provider"), "");
    z.provider_zeile += ']';
    z.name_zeile = kurzname(id);
    z.latenz_zeile = "latenz " + text_wenn_fehlend(feld(*modell, "latenz_s"), "?") + "s";
    if (z.in_einsatz) z.latenz_zeile += " ▶ AKTIV";
    s.zellen.push_back(std::move(z));
  }
  return s;
}

}  // namespace

const char* provider_farbe(const std::string& name) {
  for (const auto& eintrag : PROV_COLOR) {
    if (name == eintrag.name) return eintrag.farbe;
  }
  return SIGNAL;
}

bool im_einsatz(const std::string& mid, const std::vector<std::string>& team_cities) {
  if (mid.empty()) return false;
  for (const std::string& c : team_cities) {
    if (c.empty()) continue;
    if (c.find(mid) != std::string::npos || mid.find(c) != std::string::npos) return true;
  }
  return false;
}

std::vector<std::string> team_cities_von(const Json& macher) {
  std::vector<std::string> cities;
  if (!macher.is_array()) return cities;
  cities.reserve(macher.size());
  std::string puffer;
  for (const Json& m : macher) cities.push_back(kuerze(sicht_wenn_fehlend(feld(m, "city"), "", puffer), STADT_ZEICHEN));
  return cities;
}

BelegschaftModell belegschaft_modell(const Json& d, const Json& macher) {
  BelegschaftModell m;
  const Json& kat = objekt_oder_leer(feld(d, "nach_kategorie"));
  const Json& prov = objekt_oder_leer(feld(d, "nach_provider"));
  const std::vector<std::string> team_cities = team_cities_von(macher);

  m.zaehler = {{
      {std::to_string(prov.size()), "PROVIDER"},
      {einzeilig(text_wenn_fehlend(feld(d, "live"), "0"), ZAHL_ZEICHEN), "IM POOL"},
      {einzeilig(text_wenn_fehlend(feld(kat, "reasoning"), "0"), ZAHL_ZEICHEN), "REASONING"},
      {einzeilig(text_wenn_fehlend(feld(kat, "general"), "0"), ZAHL_ZEICHEN), "GENERAL"},
      {einzeilig(text_wenn_fehlend(feld(kat, "code"), "0"), ZAHL_ZEICHEN), "CODE"},
      {std::to_string(team_cities.size()), "IM EINSATZ"},
  }};
  m.chips = chips_von(prov);

  const Json* modelle = feld(d, "belegschaft");
  if (!ist_leer(modelle) && modelle->is_array()) {
    for (const auto& kategorie : CAT_COLOR) {
      PoolSektion s = sektion_von(*modelle, kategorie, team_cities);
      if (!s.zellen.empty()) m.sektionen.push_back(std::move(s));
    }
  }
  if (m.sektionen.empty()) m.leer_text = LEER_BELEGSCHAFT;
  return m;
}

}  // namespace tandrel
