// The version check's meta document, from the bytes of the answer to what the
// update section shows.

#include "hilfen.hpp"
#include "settings/update_meta.hpp"

using namespace tandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  auto wert = fuzz::dokument_lesen(fuzz::bytes_von(daten, groesse));
  if (!wert) return 0;
  const UpdateMetaErgebnis e = update_meta_lesen(*wert);
  FUZZ_PRUEFEN(e.meta.has_value() == e.meldung.empty());
  if (!e.meta) {
    fuzz::text_pruefen(pruef_fehler_text(e.meldung).text);
    return 0;
  }
  fuzz::text_pruefen(e.meta->sha256);
  for (int installiert : {0, 374, 2147483647}) {
    const PruefAnzeige a = pruef_anzeige(*e.meta, installiert);
    fuzz::text_pruefen(a.meldung.text);
    // No download without a digest to check it against.
    if (a.knopf_zeigen) FUZZ_PRUEFEN(!e.meta->sha256.empty());
  }
  return 0;
}
