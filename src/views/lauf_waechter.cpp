#include "views/lauf_waechter.hpp"

#include <algorithm>

#include "history/lauf_schluessel.hpp"
#include "text/utf8.hpp"
#include "ui/dokument.hpp"
#include "views/anzeige.hpp"
#include "views/lauf_nummer.hpp"

namespace tandrel {
namespace {

// The mission's first words on one line, "…" where more follows.
std::string erste_woerter(const Json* mission) {
  std::string puffer;
  const std::string zeile = einzeilig(sicht_wenn_leer(mission, "", puffer), 4 * TITEL_MISSION_ZEICHEN);
  std::string aus;
  std::size_t woerter = 0;
  std::size_t i = 0;
  bool mehr = false;
  while (i < zeile.size()) {
    while (i < zeile.size() && zeile[i] == ' ') ++i;
    if (i == zeile.size()) break;
    if (woerter == TITEL_WOERTER) {
      mehr = true;
      break;
    }
    const std::size_t ende = std::min(zeile.find(' ', i), zeile.size());
    const std::string wort = zeile.substr(i, ende - i);
    const std::string probe = aus.empty() ? wort : aus + " " + wort;
    if (zeichenzahl(probe) > TITEL_MISSION_ZEICHEN) {
      // A first word longer than the bound is cut; a later one starts the "…".
      if (aus.empty()) aus = kuerze(probe, TITEL_MISSION_ZEICHEN);
      mehr = true;
      break;
    }
    aus = probe;
    ++woerter;
    i = ende;
  }
  return mehr ? aus + " …" : aus;
}

}  // namespace

bool status_fehlgeschlagen(const Json* status) {
  if (!status || !status->is_string()) return false;
  const std::string& text = status->get_ref<const Json::string_t&>();
  if (text.size() > 32) return false;
  std::string klein = text;
  std::transform(klein.begin(), klein.end(), klein.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  for (const char* wort : {"failed", "error", "fehler", "fehlgeschlagen", "abgebrochen"}) {
    if (klein == wort) return true;
  }
  return false;
}

std::optional<LaufAnlass> LaufWaechter::sehen(const Json& d, const std::optional<std::string>& urteil) {
  const bool fehlgeschlagen = !urteil && status_fehlgeschlagen(feld(d, "status"));
  const bool entschieden = urteil || fehlgeschlagen;
  // Told once per key, the whole number with its type: two runs whose
  // numbers look alike when cut are two runs. Any value names a run here, 0
  // too; states without one share the key "?", which no value's key is.
  const Json* nummer = feld(d, "lauf");
  const std::string schluessel = nummer && !nummer->is_null() ? lauf_schluessel_bilden(*nummer) : "?";
  const std::string lauf = schluessel == "?" ? schluessel : lauf_anzeige(schluessel);
  const bool erstes = erstes_;
  erstes_ = false;
  if (!entschieden || gemeldet(schluessel)) return std::nullopt;
  merken(schluessel);
  if (erstes) return std::nullopt;

  LaufAnlass a;
  a.lauf = lauf;
  a.fehlgeschlagen = fehlgeschlagen;
  const std::string kopf = fehlgeschlagen ? "FEHLGESCHLAGEN" : *urteil;
  const std::string mission = erste_woerter(feld(d, "mission"));
  a.titel = kopf + " — " + (mission.empty() ? "Lauf " + lauf : mission);
  a.text = "Lauf " + lauf + " · " +
           (fehlgeschlagen ? "Status: " + einzeilig(text_wenn_fehlend(feld(d, "status"), ""), 32) : "URTEIL: " + *urteil);
  return a;
}

bool LaufWaechter::gemeldet(const std::string& schluessel) const {
  return std::find(gemeldet_.begin(), gemeldet_.end(), schluessel) != gemeldet_.end();
}

void LaufWaechter::merken(const std::string& schluessel) {
  gemeldet_.push_back(schluessel);
  if (gemeldet_.size() > GEMELDETE_LAEUFE) gemeldet_.pop_front();
}

}  // namespace tandrel
