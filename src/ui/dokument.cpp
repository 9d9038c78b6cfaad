/*
 * Reads JSON values of unknown type for display without assuming their shape. feld looks up a
 * member and returns a pointer that may be null; ist_leer and the fallback functions accept that
 * null, so a lookup can be passed straight on to them. Whatever is present goes through textform,
 * or through sicht when copying a text should be avoided. Trimming, cutting and upper-casing walk
 * the UTF-8 text by code point and let invalid bytes through unchanged.
 */
#include "ui/dokument.hpp"

#include <charconv>
#include <cmath>

namespace tandrel {

// The pointer leads into the document itself and holds only while that lives unchanged.
const Json* feld(const Json& objekt, std::string_view name) {
  if (!objekt.is_object()) return nullptr;
  auto it = objekt.find(name);
  return it == objekt.end() ? nullptr : &*it;
}

// Passing null through lets lookups nest: a missing outer member makes the inner lookup null as
// well.
const Json* feld(const Json* objekt, std::string_view name) { return objekt ? feld(*objekt, name) : nullptr; }

// Each case reads the value as the type it is stored in. Only a text of length zero is blank: "0"
// or a single space is not.
bool ist_leer(const Json* wert) {
  if (!wert) return true;
  switch (wert->type()) {
    case Json::value_t::null:
      return true;
    case Json::value_t::boolean:
      return !wert->get<bool>();
    case Json::value_t::number_integer:
      return wert->get<std::int64_t>() == 0;
    case Json::value_t::number_unsigned:
      return wert->get<std::uint64_t>() == 0;
    case Json::value_t::number_float:
      return wert->get<double>() == 0.0;
    case Json::value_t::string:
      return wert->get_ref<const Json::string_t&>().empty();
    case Json::value_t::array:
    case Json::value_t::object:
      return wert->empty();
    default:
      return false;
  }
}

namespace {

std::string zahl_text(double zahl) {
  // Handled first, because the step that adds a fraction would turn these into "nan.0" and
  // "inf.0".
  if (std::isnan(zahl)) return "nan";
  if (std::isinf(zahl)) return zahl > 0 ? "inf" : "-inf";
  char puffer[64];
  auto [ende, fehler] = std::to_chars(puffer, puffer + sizeof puffer, zahl);
  std::string text(puffer, fehler == std::errc() ? ende : puffer);
  // The shortest form may lack a fraction ("12", "1e+300"); one digit after the point is shown.
  if (text.find_first_of(".") == std::string::npos) {
    const auto e = text.find('e');
    // Before an exponent if there is one: "1e+300" becomes "1.0e+300", while "12" becomes "12.0".
    text.insert(e == std::string::npos ? text.size() : e, ".0");
  }
  return text;
}

}  // namespace

std::string textform(const Json& wert) {
  switch (wert.type()) {
    case Json::value_t::string:
      return wert.get_ref<const Json::string_t&>();
    case Json::value_t::number_integer:
      return std::to_string(wert.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return std::to_string(wert.get<std::uint64_t>());
    case Json::value_t::number_float:
      return zahl_text(wert.get<double>());
    case Json::value_t::boolean:
      return wert.get<bool>() ? "ja" : "nein";
    case Json::value_t::array:
    case Json::value_t::object:
      return kuerze(json_schreiben(wert), LANGE_WERTE_ZEICHEN);
    // Null ends here, as do the kinds that JSON text cannot express.
    default:
      return {};
  }
}

std::string text_wenn_leer(const Json* wert, std::string_view ersatz) {
  // ist_leer is true for a null pointer, so the value is only dereferenced when there is one.
  return ist_leer(wert) ? std::string(ersatz) : textform(*wert);
}

// Unlike text_wenn_leer, this shows zero and false: 0 gives "0" and false gives "nein", not
// ersatz.
std::string text_wenn_fehlend(const Json* wert, std::string_view ersatz) {
  return (!wert || wert->is_null()) ? std::string(ersatz) : textform(*wert);
}

namespace {

// The view points into wert for a text and into puffer otherwise, so a puffer must not be reused
// while an earlier view is still read.
std::string_view sicht(const Json& wert, std::string& puffer) {
  if (wert.is_string()) return wert.get_ref<const Json::string_t&>();
  puffer = textform(wert);
  return puffer;
}

}  // namespace

std::string_view sicht_wenn_leer(const Json* wert, std::string_view ersatz, std::string& puffer) {
  return ist_leer(wert) ? ersatz : sicht(*wert, puffer);
}

std::string_view sicht_wenn_fehlend(const Json* wert, std::string_view ersatz, std::string& puffer) {
  return (!wert || wert->is_null()) ? ersatz : sicht(*wert, puffer);
}

// The zero-width space U+200B and the byte order mark U+FEFF are not included and count as
// visible.
bool ist_leerraum(char32_t z) {
  return (z >= 0x09 && z <= 0x0D) || (z >= 0x1C && z <= 0x20) || z == 0x85 || z == 0xA0 || z == 0x1680 ||
         (z >= 0x2000 && z <= 0x200A) || z == 0x2028 || z == 0x2029 || z == 0x202F || z == 0x205F || z == 0x3000;
}

std::string ohne_rand(std::string_view text) {
  // Walks by code point; a byte that is no valid UTF-8 counts as a visible character.
  std::size_t anfang = text.size();
  // With anfang at the end and ende at 0, a text without visible characters comes out empty. For "
  // a b " anfang becomes 2 and ende 5, giving "a b".
  std::size_t ende = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t laenge = utf8_sequenzlaenge(text, i);
    const std::size_t schritt = laenge == 0 ? 1 : laenge;
    if (laenge == 0 || !ist_leerraum(utf8_dekodiere(text, i, laenge))) {
      if (anfang == text.size()) anfang = i;
      ende = i + schritt;
    }
    i += schritt;
  }
  return anfang >= ende ? std::string() : std::string(text.substr(anfang, ende - anfang));
}

// Skips leading white space, steps over up to `zeichen` code points, then looks ahead for anything
// visible. With 3 characters, " ab  cd" gives "ab " because "cd" follows, but " ab  " gives "ab".
std::string_view ohne_rand_gekuerzt(std::string_view text, std::size_t zeichen) {
  // Steps like ohne_rand: a byte that is no valid UTF-8 is one visible character.
  const auto schritt = [&](std::size_t i, bool& sichtbar) {
    // Most of a turn's text is ASCII: such a byte is its own code point, and
    // the walk over a thousand turns need not decode it.
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      sichtbar = !ist_leerraum(byte);
      return std::size_t{1};
    }
    const std::size_t laenge = utf8_sequenzlaenge(text, i);
    sichtbar = laenge == 0 || !ist_leerraum(utf8_dekodiere(text, i, laenge));
    return laenge == 0 ? 1 : laenge;
  };
  bool sichtbar = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t n = schritt(i, sichtbar);
    // Leaves before i moves on, so i stays on the first visible character.
    if (sichtbar) break;
    i += n;
  }
  const std::size_t anfang = i;
  std::size_t ende = i;  // after the last visible character so far
  std::size_t gezaehlt = 0;
  while (i < text.size() && gezaehlt < zeichen) {
    i += schritt(i, sichtbar);
    if (sichtbar) ende = i;
    ++gezaehlt;
  }
  // The cut keeps white space before it only when something visible follows.
  for (std::size_t j = i; j < text.size();) {
    j += schritt(j, sichtbar);
    if (sichtbar) return text.substr(anfang, i - anfang);
  }
  return text.substr(anfang, ende - anfang);
}

// Upper-casing keeps each letter's length in UTF-8, so the reserved size is enough. The letters ß
// and ÿ stay as they are, as their capitals lie outside Latin-1.
std::string gross(std::string_view text) {
  std::string aus;
  aus.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t laenge = utf8_sequenzlaenge(text, i);
    if (laenge == 0) {
      aus += text[i++];
      continue;
    }
    char32_t z = utf8_dekodiere(text, i, laenge);
    if (z >= U'a' && z <= U'z') {
      z -= 0x20;
    } else if ((z >= 0xE0 && z <= 0xFE && z != 0xF7)) {
      z -= 0x20;  // à..þ to À..Þ, except the division sign
    }
    utf8_anhaengen(aus, z);
    i += laenge;
  }
  return aus;
}

}  // namespace tandrel
