#include "dienst_datei.hpp"

#include <openssl/rand.h>

#include <stdexcept>

#include "files/datei_zugriff.hpp"
#include "json/json_text.hpp"

namespace tandrel::demo {

std::filesystem::path dienst_datei_pfad(const std::filesystem::path& daten) { return daten / "dienst.json"; }

bool dienst_datei_schreiben(const std::filesystem::path& daten, int port, const std::string& token,
                            const std::filesystem::path& ca, long pid) {
  std::error_code fehler;
  const std::filesystem::path ca_absolut = std::filesystem::weakly_canonical(std::filesystem::absolute(ca), fehler);
  if (fehler) return false;
  const Json inhalt = {{"port", port}, {"token", token}, {"ca", ca_absolut.string()}, {"pid", pid}};
  using std::filesystem::perms;
  return datei_atomar_schreiben(dienst_datei_pfad(daten), json_schreiben(inhalt) + "\n",
                                perms::owner_read | perms::owner_write);
}

void dienst_datei_entfernen(const std::filesystem::path& daten, long pid) {
  const std::filesystem::path pfad = dienst_datei_pfad(daten);
  const auto text = datei_lesen_begrenzt(pfad, 64 * 1024);
  if (!text) return;
  const auto inhalt = json_lesen(*text);
  if (!inhalt || !inhalt->is_object() || !inhalt->contains("pid")) return;
  const Json& eigner = inhalt->at("pid");
  if (!eigner.is_number_integer() || eigner.get<long>() != pid) return;
  std::error_code fehler;
  std::filesystem::remove(pfad, fehler);
}

std::string zufallstoken() {
  unsigned char roh[16];
  if (RAND_bytes(roh, sizeof roh) != 1) throw std::runtime_error("kein Zufall für das Token");
  static constexpr char ziffern[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : roh) {
    token += ziffern[b >> 4];
    token += ziffern[b & 0xF];
  }
  return token;
}

}  // namespace tandrel::demo
