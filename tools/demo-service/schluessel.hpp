#pragma once
// The provider keys that the service holds: a fixed list of providers, each
// with where a key can be obtained, and the keys registered since the start.
// Keys live in memory only; nothing here writes or prints them.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "json/json_text.hpp"

namespace tandrel::demo {

class Schluesselbund {
 public:
  Schluesselbund();

  // {"provider": [{"provider", "gesetzt", "anmeldung"}, ...]}
  Json keys_dokument() const;

  enum class Ergebnis { gespeichert, unbekannter_provider, leerer_key };
  Ergebnis setzen(const std::string& provider, const std::string& key);

  // {"aktiv": [names of the providers with a key]}
  Json aktiv_dokument() const;

 private:
  struct Provider {
    std::string name;
    std::string anmeldung;
    bool gesetzt = false;
  };

  mutable std::mutex mutex_;
  std::vector<Provider> provider_;
  std::map<std::string, std::string> keys_;
};

}  // namespace tandrel::demo
