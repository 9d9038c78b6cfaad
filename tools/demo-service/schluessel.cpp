#include "schluessel.hpp"

#include "ui/dokument.hpp"

namespace tandrel::demo {

Schluesselbund::Schluesselbund()
    // A few providers count as set from the start, as on a service that has run for a while.
    : provider_{
          {"groq", "https://console.groq.com/keys", true},
          {"nvidia", "https://build.nvidia.com/settings/api-keys", false},
          {"google", "https://aistudio.google.com/apikey", true},
          {"mistral", "https://console.mistral.ai/api-keys", false},
          {"openrouter", "https://openrouter.ai/settings/keys", false},
          {"cerebras", "https://cloud.cerebras.ai", true},
          {"sambanova", "https://cloud.sambanova.ai/apis", false},
          {"github", "https://github.com/settings/tokens", false},
          {"cloudflare", "https://dash.cloudflare.com/profile/api-tokens", false},
          {"huggingface", "https://huggingface.co/settings/tokens", false},
      } {}

Json Schluesselbund::keys_dokument() const {
  std::lock_guard<std::mutex> sperre(mutex_);
  Json liste = Json::array();
  for (const Provider& p : provider_) {
    liste.push_back({{"provider", p.name}, {"gesetzt", p.gesetzt}, {"anmeldung", p.anmeldung}});
  }
  return Json{{"provider", std::move(liste)}};
}

Schluesselbund::Ergebnis Schluesselbund::setzen(const std::string& provider, const std::string& key) {
  std::lock_guard<std::mutex> sperre(mutex_);
  for (Provider& p : provider_) {
    if (p.name != provider) continue;
    if (ohne_rand(key).empty()) return Ergebnis::leerer_key;
    keys_[p.name] = key;
    p.gesetzt = true;
    return Ergebnis::gespeichert;
  }
  return Ergebnis::unbekannter_provider;
}

Json Schluesselbund::aktiv_dokument() const {
  std::lock_guard<std::mutex> sperre(mutex_);
  Json aktiv = Json::array();
  for (const Provider& p : provider_) {
    if (p.gesetzt) aktiv.push_back(p.name);
  }
  return Json{{"aktiv", std::move(aktiv)}};
}

}  // namespace tandrel::demo
