/*
 * Turns a Json or JsonRoh tree into text by walking it depth first and appending every piece to
 * one string, which json_schreiben creates and json_anhaengen takes from its caller. Both walkers
 * send keys and strings through schreibe_text, so the two forms escape alike and differ in how
 * they treat numbers.
 */
#include "json/json_text.hpp"

namespace tandrel {

namespace {

void schreibe_u_escape(std::string& aus, char32_t einheit) {
  static constexpr char ziffern[] = "0123456789abcdef";
  aus += "\\u";
  aus += ziffern[(einheit >> 12) & 0xF];
  aus += ziffern[(einheit >> 8) & 0xF];
  aus += ziffern[(einheit >> 4) & 0xF];
  aus += ziffern[einheit & 0xF];
}

void schreibe_text(std::string& aus, std::string_view text) {
  aus += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    // Printable ASCII but the quote and the backslash goes out unchanged, a whole run at a
    // time: long texts (a plug-in's notes) are mostly that.
    std::size_t ende = i;
    while (ende < text.size()) {
      const auto c = static_cast<unsigned char>(text[ende]);
      if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') {
        break;
      }
      ++ende;
    }
    if (ende > i) {
      aus.append(text, i, ende - i);
      i = ende;
      // The run may have reached the end of the text, so the loop condition has to be checked
      // again before text[i] is decoded.
      continue;
    }
    const std::size_t laenge = utf8_sequenzlaenge(text, i);
    if (laenge == 0) {
      schreibe_u_escape(aus, 0xFFFD);
      ++i;
      continue;
    }
    char32_t zeichen = utf8_dekodiere(text, i, laenge);
    i += laenge;
    // Each continue here belongs to the while loop and skips the general output below the switch.
    switch (zeichen) {
      case U'"':
        aus += "\\\"";
        continue;
      case U'\\':
        aus += "\\\\";
        continue;
      case U'\b':
        aus += "\\b";
        continue;
      case U'\f':
        aus += "\\f";
        continue;
      case U'\n':
        aus += "\\n";
        continue;
      case U'\r':
        aus += "\\r";
        continue;
      case U'\t':
        aus += "\\t";
        continue;
      default:
        break;
    }
    if (zeichen >= 0x20 && zeichen <= 0x7E) {
      aus += static_cast<char>(zeichen);
    } else if (zeichen <= 0xFFFF) {
      schreibe_u_escape(aus, zeichen);
    } else {
      zeichen -= 0x10000;
      schreibe_u_escape(aus, 0xD800 + (zeichen >> 10));
      schreibe_u_escape(aus, 0xDC00 + (zeichen & 0x3FF));
    }
  }
  aus += '"';
}

void schreibe_wert(std::string& aus, const Json& wert) {
  switch (wert.type()) {
    case Json::value_t::object: {
      aus += '{';
      bool erstes = true;
      for (const auto& eintrag : wert.items()) {
        if (!erstes) {
          aus += ", ";
        }
        erstes = false;
        schreibe_text(aus, eintrag.key());
        aus += ": ";
        schreibe_wert(aus, eintrag.value());
      }
      aus += '}';
      return;
    }
    case Json::value_t::array: {
      aus += '[';
      bool erstes = true;
      for (const auto& element : wert) {
        if (!erstes) {
          aus += ", ";
        }
        erstes = false;
        schreibe_wert(aus, element);
      }
      aus += ']';
      return;
    }
    case Json::value_t::string:
      // Strings stay away from dump(), which by default throws on invalid UTF-8 and leaves
      // non-ASCII characters unescaped.
      schreibe_text(aus, wert.get_ref<const Json::string_t&>());
      return;
    case Json::value_t::binary: {
      // Binary values have no JSON form of their own; their bytes are written as numbers.
      aus += '[';
      bool erstes = true;
      for (const auto byte : wert.get_binary()) {
        if (!erstes) {
          aus += ", ";
        }
        erstes = false;
        aus += std::to_string(static_cast<unsigned>(byte));
      }
      aus += ']';
      return;
    }
    case Json::value_t::discarded:
      // dump() would write <discarded> here, which is not JSON.
      aus += "null";
      return;
    default:
      // nlohmann writes integers in decimal, booleans and null as usual, and floats in the
      // shortest form that reads back to the same double, appending ".0" to whole numbers.
      aus += wert.dump();
      return;
  }
}

// The same form as schreibe_wert; numbers go out as they were read.
void schreibe_roh(std::string& aus, const JsonRoh& wert) {
  switch (wert.art) {
    case JsonRoh::Art::objekt: {
      aus += '{';
      bool erstes = true;
      // Members go out as stored: a key that occurs twice in glieder is written twice.
      for (const auto& [schluessel, glied] : wert.glieder) {
        if (!erstes) {
          aus += ", ";
        }
        erstes = false;
        schreibe_text(aus, schluessel);
        aus += ": ";
        schreibe_roh(aus, glied);
      }
      aus += '}';
      return;
    }
    case JsonRoh::Art::liste: {
      aus += '[';
      bool erstes = true;
      for (const JsonRoh& element : wert.elemente) {
        if (!erstes) {
          aus += ", ";
        }
        erstes = false;
        schreibe_roh(aus, element);
      }
      aus += ']';
      return;
    }
    case JsonRoh::Art::text:
      schreibe_text(aus, wert.text);
      return;
    case JsonRoh::Art::zahl:
      // Copied without a check, so a JsonRoh built by hand must hold valid JSON number syntax here
      // or the whole output becomes invalid.
      aus += wert.text;
      return;
    case JsonRoh::Art::wahr:
      aus += "true";
      return;
    case JsonRoh::Art::falsch:
      aus += "false";
      return;
    case JsonRoh::Art::null:
      aus += "null";
      return;
  }
}

}  // namespace

std::string json_schreiben(const Json& wert) {
  std::string aus;
  schreibe_wert(aus, wert);
  return aus;
}

std::string json_schreiben(const JsonRoh& wert) {
  std::string aus;
  schreibe_roh(aus, wert);
  return aus;
}

// Whatever aus already holds stays in front of the new text.
void json_anhaengen(std::string& aus, const JsonRoh& wert) { schreibe_roh(aus, wert); }

}  // namespace tandrel
