/*
 * Turns a poll snapshot's documents into view models on one side and picks out the usable ones on
 * the other. live_modelle_aufbereiten sends each document through vorbereiten, with the models
 * held in the snapshot's earlier Aufbereitung as candidates for reuse. passende_modelle later
 * applies the same test of document pointer and makers signature, so a model whose document has
 * been replaced drops out as null.
 */
#include "app/live_modelle.hpp"

namespace tandrel {
namespace {

// Documents are compared by pointer, not by content. A kept holder may already be empty, because
// the tick moves the model out of it; the view's update then builds its own.
template <class Modell, class Bauen>
std::shared_ptr<Vorbereitet<Modell>> vorbereiten(const std::shared_ptr<Vorbereitet<Modell>>& alt,
                                                 const DokumentPtr& dokument, const std::string& macher_signatur,
                                                 Bauen bauen) {
  if (!dokument || !dokument->vorhanden) return nullptr;
  if (alt && alt->quelle == dokument && alt->macher_signatur == macher_signatur) return alt;
  // A model that fails to be made is left to the tick, which makes it again
  // and reports the failure as it reports any other of a view.
  try {
    auto neu = std::make_shared<Vorbereitet<Modell>>();
    neu->quelle = dokument;
    neu->macher_signatur = macher_signatur;
    neu->modell = bauen(dokument->wert);
    return neu;
  } catch (const std::exception&) {
    return nullptr;
  }
}

template <class Modell>
std::shared_ptr<Vorbereitet<Modell>> wenn_passend(const std::shared_ptr<Vorbereitet<Modell>>& v,
                                                  const DokumentPtr& dokument, const std::string& macher_signatur) {
  return (v && dokument && v->quelle == dokument && v->macher_signatur == macher_signatur) ? v : nullptr;
}

}  // namespace

const Json& macher_von(const PollSnapshot& s) {
  static const Json LEER = Json::array();
  return s.schwarm_data ? s.schwarm_data->macher : LEER;
}

// The "m" keeps a status document whose signature is empty ("m") apart from no status document at
// all ("").
std::string macher_signatur_von(const PollSnapshot& s) {
  return s.schwarm_data ? "m" + s.schwarm_data->macher_signatur : std::string();
}

std::shared_ptr<Aufbereitung> live_modelle_aufbereiten(const PollSnapshot& neu) {
  static const LiveModelle KEINE;
  const auto* alt_zeiger = dynamic_cast<const LiveModelle*>(neu.aufbereitung.get());
  const LiveModelle& alt = alt_zeiger ? *alt_zeiger : KEINE;
  const std::string macher_signatur = macher_signatur_von(neu);
  auto modelle = std::make_shared<LiveModelle>();
  modelle->schwarm = vorbereiten(alt.schwarm, neu.schwarm_data, "", [](const Json& d) { return schwarm_modell(d); });
  modelle->autobahn = vorbereiten(alt.autobahn, neu.ab_data, "", [](const Json& d) { return autobahn_modell(d); });
  modelle->belegschaft = vorbereiten(alt.belegschaft, neu.bel_data, macher_signatur,
                                     [&](const Json& d) { return belegschaft_modell(d, macher_von(neu)); });
  // Null entries count as equal too, so a document that is still absent doesn't force a new
  // object. Without the alt_zeiger test, three null models would match KEINE and hand back an
  // Aufbereitung that holds no LiveModelle.
  if (alt_zeiger && modelle->schwarm == alt.schwarm && modelle->autobahn == alt.autobahn &&
      modelle->belegschaft == alt.belegschaft) {
    return neu.aufbereitung;
  }
  return modelle;
}

LiveModelle passende_modelle(const PollSnapshot& kopie) {
  LiveModelle passend;
  const auto* modelle = dynamic_cast<const LiveModelle*>(kopie.aufbereitung.get());
  if (!modelle) return passend;
  passend.schwarm = wenn_passend(modelle->schwarm, kopie.schwarm_data, "");
  passend.autobahn = wenn_passend(modelle->autobahn, kopie.ab_data, "");
  passend.belegschaft = wenn_passend(modelle->belegschaft, kopie.bel_data, macher_signatur_von(kopie));
  return passend;
}

}  // namespace tandrel
