#include "plugins/plugin_antworten.hpp"

#include <iterator>
#include <utility>

namespace tandrel {

const GehalteneAntwort* GehalteneAntworten::finden(const std::string& plugin, const std::string& aufruf) const {
  for (const Eintrag& e : eintraege_) {
    if (e.plugin == plugin && e.aufruf == aufruf) return &e.antwort;
  }
  return nullptr;
}

std::optional<GehalteneAntwort> GehalteneAntworten::loslassen(const std::string& plugin, const std::string& aufruf) {
  for (auto it = eintraege_.begin(); it != eintraege_.end(); ++it) {
    if (it->plugin != plugin || it->aufruf != aufruf) continue;
    GehalteneAntwort antwort = std::move(it->antwort);
    eintraege_.erase(it);
    return antwort;
  }
  return std::nullopt;
}

std::vector<GehalteneAntwort> GehalteneAntworten::behalten(const std::string& plugin, const std::string& aufruf,
                                                           GehalteneAntwort antwort) {
  std::vector<GehalteneAntwort> frei;
  const auto weg = [&](std::list<Eintrag>::iterator it) {
    frei.push_back(std::move(it->antwort));
    return eintraege_.erase(it);
  };
  for (auto it = eintraege_.begin(); it != eintraege_.end();) {
    it = (it->plugin == plugin && it->aufruf == aufruf) ? weg(it) : std::next(it);
  }
  eintraege_.push_front(Eintrag{plugin, aufruf, std::move(antwort)});
  // The oldest of the plug-in's own beyond its share go first.
  std::size_t eigene = 0;
  for (auto it = eintraege_.begin(); it != eintraege_.end();) {
    it = (it->plugin == plugin && ++eigene > JE_PLUGIN) ? weg(it) : std::next(it);
  }
  // Then, newest first, what fits into the overall bounds; the newest always does.
  std::size_t anzahl = 0;
  std::size_t bytes = 0;
  for (auto it = eintraege_.begin(); it != eintraege_.end();) {
    const std::size_t laenge = it->antwort.marke.laenge;
    if (anzahl > 0 && (anzahl == HOECHSTENS || bytes + laenge > HOECHSTENS_BYTES)) {
      it = weg(it);
      continue;
    }
    ++anzahl;
    bytes += laenge;
    ++it;
  }
  return frei;
}

}  // namespace tandrel
