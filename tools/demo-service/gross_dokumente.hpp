#pragma once
// Large documents in the service's own form, for measuring the console under
// load: a status of about 4.5 MB (a live run with long maker texts and a long
// log), an AUTOBAHN of 1,000 turns of about 4 KB each, and the pool document of
// a pool of its own. "wechselnd" answers differ at every request of a path,
// as a busy swarm's would; "gleich" answers never change.

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "pool.hpp"

namespace tandrel::demo {

enum class GrossModus { aus, wechselnd, gleich };

class GrosseDokumente {
 public:
  GrosseDokumente(bool wechselnd, std::size_t pool_groesse, unsigned saat);

  // The answer for an API path ("/status", "/autobahn", "/belegschaft"); none for any other.
  // Safe to call from any thread.
  std::optional<std::string> antwort(const std::string& pfad);

 private:
  // Two versions of a document, each cut where a counter of the requests goes,
  // so that every answer differs from the one before at little cost.
  struct Vorlage {
    std::array<std::string, 2> vorne;
    std::array<std::string, 2> hinten;
    std::atomic<std::uint64_t> anfragen{0};
  };
  std::string fuellen(Vorlage& v, bool als_zahl);

  bool wechselnd_;
  Vorlage status_, autobahn_, belegschaft_;
};

}  // namespace tandrel::demo
