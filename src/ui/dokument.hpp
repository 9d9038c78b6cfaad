#pragma once
// Reading the service's documents for display: members with their "missing"
// and "blank" fallbacks, the text form of values, trimming and upper-casing.
// Documents may hold any type anywhere; nothing here throws on that.

#include <string>
#include <string_view>

#include "json/json_text.hpp"

namespace tandrel {

// The member of an object, or nullptr when the value is no object or lacks the key.
const Json* feld(const Json& objekt, std::string_view name);
const Json* feld(const Json* objekt, std::string_view name);

// Blank: absent, null, false, zero, an empty text, an empty list or an empty object.
bool ist_leer(const Json* wert);

// The text form of a value: a text unchanged, an integer in decimal, any other
// number in the shortest form that reads back, with a digit after the point
// (2.5, 12.0). null is the empty text, true and false are "ja" and "nein", and a
// list or an object shows its JSON text, cut to LANGE_WERTE_ZEICHEN characters.
std::string textform(const Json& wert);
inline constexpr std::size_t LANGE_WERTE_ZEICHEN = 200;

// The text form of a member, or ersatz when it is blank.
std::string text_wenn_leer(const Json* wert, std::string_view ersatz);
// The text form of a member, or ersatz when it is missing (also used where null
// means "no value", so that null reads like a missing member).
std::string text_wenn_fehlend(const Json* wert, std::string_view ersatz);

// The same as a view: a text member is not copied, so that cutting a text of
// megabytes for display costs only what the cut keeps. Any other value is
// formed into puffer, which must outlive the view.
std::string_view sicht_wenn_leer(const Json* wert, std::string_view ersatz, std::string& puffer);
std::string_view sicht_wenn_fehlend(const Json* wert, std::string_view ersatz, std::string& puffer);

// White space in the Unicode sense, as regular expressions and trimming treat it.
bool ist_leerraum(char32_t zeichen);

// The text without white space at both ends.
std::string ohne_rand(std::string_view text);

// The first `zeichen` code points of ohne_rand(text), as a view into the text:
// only the part that the cut keeps is walked (and the white space after it),
// so a turn of megabytes cut to a screenful costs no more than the screenful.
std::string_view ohne_rand_gekuerzt(std::string_view text, std::size_t zeichen);

// The text with ASCII and Latin-1 letters upper-cased; everything else unchanged.
std::string gross(std::string_view text);

}  // namespace tandrel
