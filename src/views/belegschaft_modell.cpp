#include "views/belegschaft_modell.hpp"

#include <algorithm>
#include <unordered_set>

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
std::string kurzname(std::string_view id) {
  const auto strich = id.rfind('/');
  return std::string(strich == std::string::npos ? id : id.substr(strich + 1));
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

// The members of a model that the pool reads, found in one walk over its
// members: a search per member would walk them once for each.
struct ModellFelder {
  const Json* id = nullptr;
  const Json* kategorie = nullptr;
  const Json* live = nullptr;
  const Json* latenz = nullptr;
  const Json* provider = nullptr;
};

ModellFelder modell_felder(const Json& modell) {
  ModellFelder f;
  if (!modell.is_object()) return f;
  for (auto it = modell.begin(); it != modell.end(); ++it) {
    // As a view, a name is compared by its length first: most differ there.
    const std::string_view name = it.key();
    const Json** ziel = nullptr;
    if (name == "id") {
      ziel = &f.id;
    } else if (name == "kategorie") {
      ziel = &f.kategorie;
    } else if (name == "live") {
      ziel = &f.live;
    } else if (name == "latenz_s") {
      ziel = &f.latenz;
    } else if (name == "provider") {
      ziel = &f.provider;
    }
    if (ziel && !*ziel) *ziel = &*it;
  }
  return f;
}

// The makers' cities as the models are compared with them: each distinct
// non-empty city once, so a list of thousands of makers on a few models
// costs a few comparisons per model, and an id that is a city is found by
// its hash.
struct EinsatzStaedte {
  std::vector<std::string_view> staedte;
  std::unordered_set<std::string_view> menge;

  explicit EinsatzStaedte(const std::vector<std::string>& team_cities) {
    for (const std::string& c : team_cities) {
      if (!c.empty() && menge.insert(c).second) staedte.push_back(c);
    }
  }

  bool trifft(std::string_view mid) const {
    if (mid.empty()) return false;
    if (menge.count(mid)) return true;
    for (const std::string_view c : staedte) {
      if (c.find(mid) != std::string_view::npos || mid.find(c) != std::string_view::npos) return true;
    }
    return false;
  }
};

struct Gewaehlt {
  double latenz;
  ModellFelder felder;
};

PoolSektion sektion_von(std::vector<Gewaehlt>& gewaehlt, const KategorieFarbe& kategorie,
                        const EinsatzStaedte& staedte) {
  std::stable_sort(gewaehlt.begin(), gewaehlt.end(),
                   [](const Gewaehlt& a, const Gewaehlt& b) { return a.latenz < b.latenz; });

  PoolSektion s;
  s.farbe = kategorie.farbe;
  s.kopf = " " + gross(kategorie.name) + " · " + std::to_string(gewaehlt.size()) + " live";
  s.zellen.reserve(gewaehlt.size());
  std::string puffer, id_puffer;
  for (const Gewaehlt& g : gewaehlt) {
    PoolZelle z;
    const std::string_view id = sicht_wenn_fehlend(g.felder.id, "", id_puffer);
    z.in_einsatz = staedte.trifft(id);
    z.provider_zeile = '[';
    z.provider_zeile += sicht_wenn_fehlend(g.felder.provider, "", puffer);
    z.provider_zeile += ']';
    z.name_zeile = kurzname(id);
    z.latenz_zeile = "latenz ";
    z.latenz_zeile += sicht_wenn_fehlend(g.felder.latenz, "?", puffer);
    z.latenz_zeile += 's';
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

bool im_einsatz(std::string_view mid, const std::vector<std::string>& team_cities) {
  return EinsatzStaedte(team_cities).trifft(mid);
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
    // One walk over the pool sorts the live models into their categories.
    std::array<std::vector<Gewaehlt>, std::size(CAT_COLOR)> gewaehlt;
    for (const Json& modell : *modelle) {
      const ModellFelder f = modell_felder(modell);
      if (!f.kategorie || !f.kategorie->is_string() || ist_leer(f.live)) continue;
      const std::string_view name = f.kategorie->get_ref<const Json::string_t&>();
      for (std::size_t k = 0; k < std::size(CAT_COLOR); ++k) {
        if (name == std::string_view(CAT_COLOR[k].name))
          gewaehlt[k].push_back({als_zahl(f.latenz, LATENZ_OHNE_WERT), f});
      }
    }
    const EinsatzStaedte staedte(team_cities);
    for (std::size_t k = 0; k < std::size(CAT_COLOR); ++k) {
      if (gewaehlt[k].empty()) continue;
      m.sektionen.push_back(sektion_von(gewaehlt[k], CAT_COLOR[k], staedte));
    }
  }
  if (m.sektionen.empty()) m.leer_text = LEER_BELEGSCHAFT;
  return m;
}

}  // namespace tandrel
