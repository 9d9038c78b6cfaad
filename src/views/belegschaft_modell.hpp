#pragma once
// What the model pool view shows for a pool document and the swarm's makers
// list: six counters, the provider chips, and per category the live models,
// fastest first, with the models in use marked.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_text.hpp"

namespace tandrel {

struct KategorieFarbe {
  const char* name;
  const char* farbe;
};
// Colour by category, in the order of the sections.
extern const KategorieFarbe CAT_COLOR[3];

struct ProviderFarbe {
  const char* name;
  const char* farbe;
};
extern const ProviderFarbe PROV_COLOR[10];

// The colour of a provider's dot: its PROV_COLOR entry (exact name), else SIGNAL.
const char* provider_farbe(const std::string& name);

// Whether a model is in use: a maker's city contains the id or is contained in
// it. Empty cities and empty ids take no part: the empty text is contained in
// every text and would mark every model.
bool im_einsatz(std::string_view mid, const std::vector<std::string>& team_cities);

struct Zaehler {
  std::string wert;
  std::string name;

  bool operator==(const Zaehler&) const = default;
};

struct ProviderChip {
  std::string name;
  std::string text;   // "{name} {n}"
  std::string farbe;  // the dot's colour

  bool operator==(const ProviderChip&) const = default;
};

struct PoolZelle {
  std::string provider_zeile;  // "[{provider}]"
  std::string name_zeile;      // the id after its last "/"
  std::string latenz_zeile;    // "latenz {s}s", plus " ▶ AKTIV" when in use
  bool in_einsatz = false;

  bool operator==(const PoolZelle&) const = default;
};

struct PoolSektion {
  std::string kopf;   // " {CATEGORY} · {n} live"
  std::string farbe;  // the category's colour
  std::vector<PoolZelle> zellen;  // sorted by latency; four to a row

  bool operator==(const PoolSektion&) const = default;
};

struct BelegschaftModell {
  std::array<Zaehler, 6> zaehler;
  std::vector<ProviderChip> chips;  // largest count first
  std::vector<PoolSektion> sektionen;  // only categories with live models
  std::optional<std::string> leer_text;  // LEER_BELEGSCHAFT while no model is live

  bool operator==(const BelegschaftModell&) const = default;
};

BelegschaftModell belegschaft_modell(const Json& d, const Json& macher);

// The makers' city texts, in list order (empty for a maker without one), each
// cut to its first 256 characters.
std::vector<std::string> team_cities_von(const Json& macher);

}  // namespace tandrel
