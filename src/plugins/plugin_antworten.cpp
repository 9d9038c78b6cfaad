#include "plugins/plugin_antworten.hpp"

#include <utility>

namespace tandrel {

const GehalteneAntwort* GehalteneAntworten::finden(const std::string& plugin, const std::string& aufruf) const {
  for (const Eintrag& e : eintraege_) {
    if (e.plugin == plugin && e.aufruf == aufruf) return &e.antwort;
  }
  return nullptr;
}

void GehalteneAntworten::behalten(const std::string& plugin, const std::string& aufruf, GehalteneAntwort antwort) {
  eintraege_.remove_if([&](const Eintrag& e) { return e.plugin == plugin && e.aufruf == aufruf; });
  eintraege_.push_front(Eintrag{plugin, aufruf, std::move(antwort)});
  // The oldest of the plug-in's own go first, then the oldest of all.
  std::size_t eigene = 0;
  for (auto it = eintraege_.begin(); it != eintraege_.end();) {
    if (it->plugin == plugin && ++eigene > JE_PLUGIN) {
      it = eintraege_.erase(it);
    } else {
      ++it;
    }
  }
  while (eintraege_.size() > HOECHSTENS) eintraege_.pop_back();
}

}  // namespace tandrel
