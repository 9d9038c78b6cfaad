// The token file: what the console reads at start, and a saved token read back.

#include "files/token_datei.hpp"
#include "hilfen.hpp"

using namespace tandrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t groesse) {
  const std::string_view bytes = fuzz::bytes_von(daten, groesse);
  const std::filesystem::path home = fuzz::eigener_ordner() / "home";
  fuzz::ordner_leeren(home);
  const std::filesystem::path datei = token_pfad(home);
  fuzz::datei_schreiben(datei, bytes);

  const std::string token = token_laden(datei);
  const auto dokument = json_lesen(bytes);
  if (dokument && dokument->is_object() && dokument->contains("token") && (*dokument)["token"].is_string()) {
    FUZZ_PRUEFEN(token == (*dokument)["token"].get<std::string>());
  } else {
    FUZZ_PRUEFEN(token.empty());
  }

  // A token read is saved and read again unchanged; so is the whole input taken
  // as a token, whenever saving it reports success. Tokens come from the key
  // entry, which yields valid UTF-8 only.
  for (const std::string& neu : {token, utf8_ersetzen(bytes)}) {
    if (token_speichern(datei, neu)) FUZZ_PRUEFEN(token_laden(datei) == neu);
  }
  return 0;
}
