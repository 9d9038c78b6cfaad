// The swarm status document, from the bytes of an answer to the SCHWARM view's model.

#include "views/schwarm_modell.hpp"
#include "hilfen.hpp"
#include "service/poll_snapshot.hpp"

using namespace tandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  auto wert = fuzz::dokument_lesen(fuzz::bytes_von(daten, groesse));
  if (!wert) return 0;
  const DokumentPtr d = dokument_vorbereiten(std::move(*wert));
  // The refresh cycle redraws only when a signature changes: the same value,
  // written and read again, must keep its signature.
  FUZZ_PRUEFEN(signatur_von(*json_lesen(json_schreiben(d->wert))) == d->signatur);
  const SchwarmModell m = schwarm_modell(d->wert);
  FUZZ_PRUEFEN(!m.karten.empty() && m.karten.size() <= MACHER_KARTEN);
  FUZZ_PRUEFEN(m.weitere_macher.has_value() == (m.macher_anzahl > m.karten.size()));
  for (const std::string* text : {&m.status_text, &m.mission, &m.strateg, &m.synth_head, &m.synth_text, &m.werk, &m.log}) {
    fuzz::text_pruefen(*text);
  }
  for (const KartenModell& k : m.karten) {
    for (const std::string* text : {&k.titel, &k.city_zeile, &k.safety_zeile, &k.text}) fuzz::text_pruefen(*text);
  }
  if (m.urteil) fuzz::text_pruefen(*m.urteil);
  if (m.timing) fuzz::text_pruefen(*m.timing);
  return 0;
}
