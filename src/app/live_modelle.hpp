#pragma once
// The three live views' models, made on the poller thread from the documents
// of each pass before they are stored (Poller::aufbereiter_setzen), so that
// the refresh tick on the UI thread only applies them. Each model goes with
// the very document it was made from: the tick takes a model only for the
// document it shows, so a model of an older document can never replace what
// a newer one shows.

#include <memory>
#include <optional>
#include <string>

#include "service/poll_snapshot.hpp"
#include "views/autobahn_modell.hpp"
#include "views/belegschaft_modell.hpp"
#include "views/schwarm_modell.hpp"

namespace tandrel {

template <class Modell>
struct Vorbereitet {
  DokumentPtr quelle;
  std::string macher_signatur;  // the pool: the makers list it was made with
  // Taken once by the UI thread; the poller thread never reads it after the
  // snapshot holds it, it only passes the pointer on while its document stays.
  std::optional<Modell> modell;
};

struct LiveModelle final : Aufbereitung {
  std::shared_ptr<Vorbereitet<SchwarmModell>> schwarm;
  std::shared_ptr<Vorbereitet<AutobahnModell>> autobahn;
  std::shared_ptr<Vorbereitet<BelegschaftModell>> belegschaft;
};

// The makers list that the pool view takes from a snapshot, with the text
// that tells one list from another ("" without a status document).
const Json& macher_von(const PollSnapshot& s);
std::string macher_signatur_von(const PollSnapshot& s);

// On the poller thread: the models for neu's documents. A model whose
// document (and makers list) neu.aufbereitung already holds is kept, not
// made again, so unchanged documents cost nothing; with all three kept, the
// previous Aufbereitung itself comes back.
std::shared_ptr<Aufbereitung> live_modelle_aufbereiten(const PollSnapshot& neu);

// On the UI thread: the prepared models that belong to exactly the documents
// of this snapshot copy, the others left out.
LiveModelle passende_modelle(const PollSnapshot& kopie);

}  // namespace tandrel
