// The plug-in store: loading from whatever file lies in its place, and a store
// into it that keeps every other member.

#include "hilfen.hpp"
#include "plugins/plugin_speicher.hpp"

using namespace tandrel;

namespace {

// What the file offers under the key, read both ways: the two must agree.
std::optional<Json> laden_pruefen(const std::filesystem::path& home, const std::string& schluessel) {
  const auto wert = plugin_laden(home, schluessel);
  const auto roh = plugin_laden_roh(home, schluessel);
  FUZZ_PRUEFEN(wert.has_value() == roh.has_value());
  if (roh) FUZZ_PRUEFEN(json_lesen(json_schreiben(*roh)) == wert);
  return wert;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view bytes = fuzz::bytes_von(daten, groesse);
  const std::filesystem::path home = fuzz::eigener_ordner() / "home";
  fuzz::ordner_leeren(home);
  fuzz::datei_schreiben(plugin_speicher_pfad(home), bytes);

  const auto vorher = json_lesen(bytes);
  const bool objekt = vorher && vorher->is_object();
  if (objekt) {
    for (const auto& [schluessel, wert] : vorher->items()) FUZZ_PRUEFEN(laden_pruefen(home, schluessel) == wert);
  }
  const std::string neu = "notiz";
  const auto alt = laden_pruefen(home, neu);
  FUZZ_PRUEFEN(alt.has_value() == (objekt && vorher->contains(neu)));

  try {
    plugin_speichern(home, neu, "gespeichert");
  } catch (const PluginSpeicherFehler&) {
    // Only a store that would outgrow its limit may fail here.
    FUZZ_PRUEFEN(bytes.size() + 40 > PLUGIN_SPEICHER_MAX_BYTES);
    return 0;
  }
  FUZZ_PRUEFEN(laden_pruefen(home, neu) == Json("gespeichert"));
  if (objekt) {
    for (const auto& [schluessel, wert] : vorher->items()) {
      if (schluessel != neu) FUZZ_PRUEFEN(laden_pruefen(home, schluessel) == wert);
    }
  }
  return 0;
}
