/*
 * Turns a run's number into a text key and a key back into text for display.
 * lauf_schluessel_bilden marks the JSON type in the first character, then keeps a fitting text
 * whole or puts a digest before its beginning. lauf_schluessel_text finds the parts by position,
 * so the two must agree on the layout.
 */
#include "history/lauf_schluessel.hpp"

#include "files/pruefsumme.hpp"
#include "text/utf8.hpp"

namespace tandrel {
namespace {

bool schluessel_tauglich(std::string_view text) {
  if (text.size() > LAUF_SCHLUESSEL_BYTES || !ist_gueltiges_utf8(text)) return false;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
  }
  return true;
}

// The beginning of a number that is kept as its digest: enough for display,
// valid UTF-8 and without control characters.
std::string schluessel_anfang(std::string_view text) {
  // Four bytes beyond the bound, so that a character straddling it is still whole when
  // utf8_ersetzen sees it.
  std::string anfang = utf8_ersetzen(text.substr(0, LAUF_SCHLUESSEL_BYTES + 4));
  for (char& c : anfang) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  }
  std::size_t schnitt = std::min(anfang.size(), LAUF_SCHLUESSEL_BYTES);
  // Steps back to a character's start: one in bytes 199 to 201 moves the cut from 200 to 199.
  while (schnitt > 0 && schnitt < anfang.size() && (static_cast<unsigned char>(anfang[schnitt]) & 0xC0) == 0x80) {
    --schnitt;
  }
  anfang.resize(schnitt);
  return anfang;
}

}  // namespace

std::string lauf_schluessel_bilden(const Json& nummer) {
  const char art = nummer.is_string() ? 't' : nummer.is_number() ? 'z' : 'j';
  // The number 7 gives "z:7", the text "7" gives "t:7".
  const std::string text = nummer.is_string() ? nummer.get<std::string>() : json_schreiben(nummer);
  if (schluessel_tauglich(text)) return std::string{art, ':'} + text;
  return std::string{art, '#'} + sha256_hex(std::string{art, ':'} + text) + ":" + schluessel_anfang(text);
}

std::string lauf_schluessel_alt(std::string_view angezeigt) { return "v:" + std::string(angezeigt); }

// The result points into schluessel and lives no longer than its storage.
std::string_view lauf_schluessel_text(std::string_view schluessel) {
  if (schluessel.size() < 2) return schluessel;
  const char art = schluessel[0];
  if (art != 't' && art != 'z' && art != 'j' && art != 'v') return schluessel;
  if (schluessel[1] == ':') return schluessel.substr(2);
  // The digest's form: 64 hexadecimal digits, then ':'.
  if (schluessel[1] == '#' && schluessel.size() >= 67 && schluessel[66] == ':') return schluessel.substr(67);
  return schluessel;
}

}  // namespace tandrel
