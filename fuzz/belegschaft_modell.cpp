// The pool document and the swarm status document's makers, from the bytes of
// two answers to the BELEGSCHAFT view's model. The input holds the pool
// document, then a NUL byte and the swarm status document: the reader refuses
// NUL in a document, so the split costs the fuzzer no input it could reach.

#include "views/belegschaft_modell.hpp"
#include "hilfen.hpp"
#include "service/poll_snapshot.hpp"

using namespace tandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view bytes = fuzz::bytes_von(daten, groesse);
  const std::size_t trenner = bytes.find('\0');
  auto pool = fuzz::dokument_lesen(bytes.substr(0, trenner));
  if (!pool) return 0;
  const DokumentPtr bel = dokument_vorbereiten(std::move(*pool));
  DokumentPtr schwarm = dokument_vorbereiten(Json::object());
  if (trenner != std::string_view::npos) {
    if (auto status = fuzz::dokument_lesen(bytes.substr(trenner + 1))) schwarm = dokument_vorbereiten(std::move(*status));
  }
  FUZZ_PRUEFEN(schwarm->macher.is_array());
  const BelegschaftModell m = belegschaft_modell(bel->wert, schwarm->macher);
  for (const Zaehler& z : m.zaehler) {
    fuzz::text_pruefen(z.wert);
    fuzz::text_pruefen(z.name);
  }
  for (const ProviderChip& c : m.chips) fuzz::text_pruefen(c.text);
  for (const PoolSektion& s : m.sektionen) {
    fuzz::text_pruefen(s.kopf);
    FUZZ_PRUEFEN(!s.zellen.empty());
    for (const PoolZelle& z : s.zellen) {
      for (const std::string* text : {&z.provider_zeile, &z.name_zeile, &z.latenz_zeile}) fuzz::text_pruefen(*text);
    }
  }
  return 0;
}
