// The two halves of the strict reader against each other: the fast pass must
// admit exactly what the thorough reader (the bounds check, then nlohmann's
// parser) admits, and build the same value down to the kind of every number
// and the bits of every double; the raw form the same text. Where it refuses,
// the public reader gives the thorough reader's text.

#include <bit>
#include <cstdint>

#include "hilfen.hpp"
#include "json/json_schnell.hpp"

using namespace tandrel;

namespace {

bool genau_gleich(const Json& a, const Json& b) {
  if (a.type() != b.type()) return false;
  switch (a.type()) {
    case Json::value_t::object: {
      if (a.size() != b.size()) return false;
      auto j = b.items().begin();
      for (const auto& eintrag : a.items()) {
        if (eintrag.key() != j.key() || !genau_gleich(eintrag.value(), j.value())) return false;
        ++j;
      }
      return true;
    }
    case Json::value_t::array:
      if (a.size() != b.size()) return false;
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (!genau_gleich(a[i], b[i])) return false;
      }
      return true;
    case Json::value_t::number_float:
      return std::bit_cast<std::uint64_t>(a.get<double>()) == std::bit_cast<std::uint64_t>(b.get<double>());
    default:
      return a == b;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view bytes = fuzz::bytes_von(daten, groesse);
  const std::optional<Json> schnell = json_schnell_lesen(bytes, JSON_MAX_WERTE);
  const JsonErgebnis gruendlich = json_gruendlich_lesen(bytes);
  FUZZ_PRUEFEN(schnell.has_value() == gruendlich.wert.has_value());
  if (schnell) FUZZ_PRUEFEN(genau_gleich(*schnell, *gruendlich.wert));
  const JsonErgebnis gelesen = json_lesen_mit_meldung(bytes);
  FUZZ_PRUEFEN(gelesen.meldung == gruendlich.meldung);

  // A low bound of values, as plug-in answers have, so that the count is tried at its edge.
  for (const std::size_t max_werte : {JSON_MAX_WERTE, std::size_t{8}}) {
    const std::optional<JsonRoh> roh = json_schnell_lesen_roh(bytes, max_werte);
    const JsonRohErgebnis roh_gruendlich = json_gruendlich_lesen_roh(bytes, max_werte);
    FUZZ_PRUEFEN(roh.has_value() == roh_gruendlich.wert.has_value());
    if (roh) FUZZ_PRUEFEN(json_schreiben(*roh) == json_schreiben(*roh_gruendlich.wert));
    FUZZ_PRUEFEN(json_lesen_roh(bytes, max_werte).meldung == roh_gruendlich.meldung);
  }
  return 0;
}
