/*
 * Checks the conversion of text between C++ strings and Tcl objects: nach_tcl one way, von_tcl
 * back. Two helpers wrap these functions so that cases can be written as UTF-16 units, and tables
 * then pin down pairs, lone surrogates, broken bytes and NUL. The last two tests compare the
 * functions with each other: tcl_form_anhaengen must produce the bytes Tcl holds for the same
 * text, and a round trip must equal utf8_ersetzen.
 */
#include "tk/tcl_text.hpp"

#include <gtest/gtest.h>

#include <vector>

#include <tcl.h>

#include "text/utf8.hpp"

namespace tandrel::tk {
namespace {

const std::string ERSATZ = "\xEF\xBF\xBD";

// Tcl 8.6 keeps text as UTF-16 units; these build and read that form through
// Tcl's own API, so the cases do not depend on its internal byte layout.
std::string von_utf16(const std::vector<Tcl_UniChar>& einheiten) {
  // A new Tcl object starts with a reference count of zero. The reference taken here is the only
  // one, so the decrement below frees the object, and its text has to be copied out first.
  Tcl_Obj* obj = Tcl_NewUnicodeObj(einheiten.data(), static_cast<int>(einheiten.size()));
  Tcl_IncrRefCount(obj);
  std::string text = von_tcl(obj);
  Tcl_DecrRefCount(obj);
  return text;
}

std::vector<Tcl_UniChar> als_utf16(const std::string& utf8) {
  Tcl_Obj* obj = nach_tcl(utf8);
  Tcl_IncrRefCount(obj);
  int laenge = 0;
  Tcl_UniChar* einheiten = Tcl_GetUnicodeFromObj(obj, &laenge);
  // The pointer belongs to obj, so the units are copied before the reference is dropped. laenge
  // counts units, which lets a NUL in the middle survive.
  std::vector<Tcl_UniChar> aus(einheiten, einheiten + laenge);
  Tcl_DecrRefCount(obj);
  return aus;
}

TEST(VonTclTest, LiefertStandardUtf8MitErsatzFuerEinzelneSurrogate) {
  struct Fall {
    const char* name;
    std::vector<Tcl_UniChar> ein;
    std::string aus;
  };
  // A pair joins as 0x10000 + (0x3D << 10) + 0x242 = 0x1F642 for D83D DE42. Literals are split
  // before a letter such as b, which would otherwise be read as another hex digit.
  const Fall faelle[] = {
      {"ASCII und Umlaut", {'a', 0xFC, 'z'}, "a\xC3\xBCz"},
      {"Paar wird ein Zeichen", {'a', 0xD83D, 0xDE42, 'b'}, "a\xF0\x9F\x99\x82" "b"},
      {"einzelnes hohes Surrogat", {'a', 0xD800, 'b'}, "a" + ERSATZ + "b"},
      {"einzelnes tiefes Surrogat", {'a', 0xDC00, 'b'}, "a" + ERSATZ + "b"},
      {"hohes Surrogat am Ende", {'a', 0xDBFF}, "a" + ERSATZ},
      {"tiefes vor hohem", {0xDC00, 0xD800}, ERSATZ + ERSATZ},
      {"hohes vor Paar", {0xD800, 0xD83D, 0xDE42}, ERSATZ + "\xF0\x9F\x99\x82"},
      {"Paar neben Paar", {0xD834, 0xDD1E, 0xD83D, 0xDE00}, "\xF0\x9D\x84\x9E\xF0\x9F\x98\x80"},
      {"NUL", {'a', 0, 'b'}, std::string("a\0b", 3)},
      {"leer", {}, ""},
  };
  for (const auto& fall : faelle) {
    const std::string aus = von_utf16(fall.ein);
    EXPECT_EQ(aus, fall.aus) << fall.name;
    EXPECT_TRUE(ist_gueltiges_utf8(aus)) << fall.name;
  }
}

TEST(NachTclTest, UngueltigesUtf8WirdZuErsatzzeichen) {
  struct Fall {
    const char* name;
    std::string ein;
    std::vector<Tcl_UniChar> aus;
  };
  // A cut sequence counts as one error however many of its bytes are there: F0 9F 99 before z
  // gives one FFFD, and the z is kept.
  const Fall faelle[] = {
      {"Emoji wird Paar", "a\xF0\x9F\x99\x82", {'a', 0xD83D, 0xDE42}},
      {"FF ist kein Latin-1", "a\xFF" "b", {'a', 0xFFFD, 'b'}},
      {"abgeschnittene Sequenz", "a\xE2\x82", {'a', 0xFFFD}},
      {"abgeschnittenes Emoji vor ASCII", "\xF0\x9F\x99" "z", {0xFFFD, 'z'}},
      {"verwaistes Folgebyte", "\x80", {0xFFFD}},
      {"NUL", std::string("a\0b", 3), {'a', 0, 'b'}},
  };
  for (const auto& fall : faelle) {
    EXPECT_EQ(als_utf16(fall.ein), fall.aus) << fall.name;
  }
}

TEST(TclFormTest, GleichtDerFormVonNachTcl) {
  // Prepared off the UI thread, the text must be byte for byte what Tcl's own
  // conversion makes, or Tcl would read something else.
  const std::string faelle[] = {
      "",
      "nur ASCII 1E2",
      std::string("a\0b", 3),
      "Grüße € ✓",
      "🙂",
      "a🙂b😀𝄞\xF4\x8F\xBF\xBF",
      "\xFF",
      "a\xF0\x9F\x99" "b",
      "\xED\xA0\x80",
      "\xC0\xAF und \x80\x80 ü",
  };
  for (const std::string& text : faelle) {
    Tcl_Obj* obj = nach_tcl(text);
    Tcl_IncrRefCount(obj);
    int laenge = 0;
    const char* erwartet = Tcl_GetStringFromObj(obj, &laenge);
    // The seven bytes already in form show that the call appends rather than overwrites; substr(7)
    // below skips them again.
    std::string form = "vorher|";
    tcl_form_anhaengen(form, text);
    EXPECT_EQ(form, "vorher|" + std::string(erwartet, static_cast<std::size_t>(laenge))) << text;
    Tcl_Obj* wieder = nach_tcl_aus_tcl_form(std::string_view(form).substr(7));
    Tcl_IncrRefCount(wieder);
    EXPECT_EQ(von_tcl(wieder), von_tcl(obj)) << text;
    Tcl_DecrRefCount(wieder);
    Tcl_DecrRefCount(obj);
  }
}

TEST(NachTclTest, HinUndZurueckErgibtDenRepariertenText) {
  const std::string faelle[] = {
      "",          "gespeichert ✓",         "🙂 😀 𝄞",       "\xFF",
      "a\xE2\x82", "x\xED\xA0\x80y",        "\xC0\xAF",     std::string("n\0l", 3),
      "[$x] {\\",  "\xF0\x9F\x99\x82\x80",  "\xF4\x90\x80\x80",
  };
  for (const std::string& ein : faelle) {
    Tcl_Obj* obj = nach_tcl(ein);
    Tcl_IncrRefCount(obj);
    // Broken bytes cannot come back as they were, so the yardstick is the repaired text; for valid
    // input this asks for the input itself.
    EXPECT_EQ(von_tcl(obj), utf8_ersetzen(ein)) << ein;
    Tcl_DecrRefCount(obj);
  }
}

}  // namespace
}  // namespace tandrel::tk
