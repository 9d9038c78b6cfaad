// The pipeline document, from the bytes of an answer to the AUTOBAHN view's model.

#include "views/autobahn_modell.hpp"
#include "hilfen.hpp"
#include "service/poll_snapshot.hpp"

using namespace tandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  auto wert = fuzz::dokument_lesen(fuzz::bytes_von(daten, groesse));
  if (!wert) return 0;
  const DokumentPtr d = dokument_vorbereiten(std::move(*wert));
  const AutobahnModell m = autobahn_modell(d->wert);
  fuzz::text_pruefen(m.lauf_text);
  fuzz::text_pruefen(m.arbeit_text);
  fuzz::text_pruefen(m.aufgabe);
  // Each turn draws as head, city, time stamp and body.
  FUZZ_PRUEFEN(m.stuecke.size() % 4 == 0);
  for (const TextStueck& s : m.stuecke) fuzz::text_pruefen(s.text);
  return 0;
}
