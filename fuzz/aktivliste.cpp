// The activation list of the module folder: which plug-in folders the console
// tries, and that none of them lies outside the module folder.

#include "hilfen.hpp"
#include "plugins/plugin_namen.hpp"

using namespace tandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::filesystem::path modul = fuzz::eigener_ordner() / "module";
  fuzz::ordner_leeren(modul);
  fuzz::datei_schreiben(modul / "plugins_aktiv.json", fuzz::bytes_von(daten, groesse));

  const auto liste = aktivliste_lesen(modul);
  const std::vector<std::string> namen = zu_versuchende_namen(modul);
  if (liste) {
    FUZZ_PRUEFEN(namen == *liste);
  } else {
    // Without a usable list the folder's own entries are tried: here just the list file.
    FUZZ_PRUEFEN(namen == std::vector<std::string>{"plugins_aktiv.json"});
  }
  for (const std::string& name : namen) {
    fuzz::text_pruefen(name);
    if (!ist_ordnername(name)) continue;
    const std::filesystem::path ziel = (modul / name).lexically_normal();
    FUZZ_PRUEFEN(ziel.parent_path() == modul.lexically_normal());
    FUZZ_PRUEFEN(ziel.filename() == name);
  }
  return 0;
}
