// A JSON answer built into Tcl values a slice at a time reads the same as one
// built at once, in every form a plug-in reads it; large objects come as
// dicts, so that `dict get` converts nothing, small ones as lists of their
// pairs, with equal names shared. Values taken apart a slice at a time leave
// alone what others still hold.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include <tcl.h>

#include "plugins/json_tcl.hpp"
#include "tk/tcl_abbau.hpp"
#include "tk/tcl_text.hpp"

namespace tandrel {
namespace {

class JsonTclScheibenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Tcl_FindExecutable(nullptr);
    interp_ = Tcl_CreateInterp();
  }
  void TearDown() override { Tcl_DeleteInterp(interp_); }
  // The script's result with $w set to the value.
  std::string lesen(const tk::Wort& w, const std::string& skript) {
    Tcl_SetVar2Ex(interp_, "w", nullptr, w.obj(), 0);
    EXPECT_EQ(Tcl_EvalEx(interp_, skript.c_str(), -1, 0), TCL_OK) << Tcl_GetStringResult(interp_);
    return tk::von_tcl(Tcl_GetObjResult(interp_));
  }
  static std::string art(const tk::Wort& w) { return w.obj()->typePtr ? w.obj()->typePtr->name : ""; }
  Tcl_Interp* interp_ = nullptr;
};

JsonRoh gelesen(const std::string& text) {
  JsonRohErgebnis e = json_lesen_roh(text);
  EXPECT_TRUE(e.wert) << e.meldung;
  return e.wert ? std::move(*e.wert) : JsonRoh();
}

// Built in slices of `scheibe` steps; counts the slices it took.
tk::Wort in_scheiben(const JsonRoh& wert, std::size_t scheibe, int& scheiben) {
  tk::VorlageBau bau(tcl_vorlage(wert));
  scheiben = 0;
  for (bool fertig = false; !fertig;) {
    std::size_t schritte = scheibe;
    fertig = bau.weiter(schritte);
    ++scheiben;
  }
  return bau.wert();
}

std::string grosses_objekt(int n) {
  std::string t = "{";
  for (int i = 0; i < n; ++i) t += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": \"Wert " + std::to_string(i) + "\"";
  return t + "}";
}

std::string grosse_liste(int n) {
  std::string t = "[";
  for (int i = 0; i < n; ++i) t += (i ? ", " : "") + std::to_string(i);
  return t + "]";
}

TEST_F(JsonTclScheibenTest, InScheibenGebautLiestSichWieAufEinmal) {
  struct Form {
    const char* skript;
    std::string erwartet;
  };
  struct Fall {
    const char* name;
    std::string json;
    const char* art;  // Tcl's type of the value built
    std::vector<Form> formen;
  };
  const Fall faelle[] = {
      {"großes Objekt",
       grosses_objekt(3000),
       "dict",
       {{"dict size $w", "3000"},
        {"dict get $w k2999", "Wert 2999"},
        {"llength $w", "6000"},
        {"lindex $w 1", "Wert 0"},
        {"set n 0; foreach {k v} $w {incr n}; set n", "3000"},
        {"string range $w 0 18", "k0 {Wert 0} k1 {Wer"}}},
      {"große Liste",
       grosse_liste(5000),
       "list",
       {{"llength $w", "5000"}, {"lindex $w end", "4999"}, {"string range $w 0 6", "0 1 2 3"}}},
      {"verschachtelt",
       R"({"a": [1, {"b": [], "c": {}}, [[]]], "d": {"e": null, "f": true}, "g": "x y", "h": 1.50})",
       "list",
       {{"set w", "a {1 {b {} c {}} {{}}} d {e {} f true} g {x y} h 1.50"},
        {"dict get $w d f", "true"},
        {"dict get [lindex [dict get $w a] 1] b", ""},
        {"set ks {}; foreach {k v} $w {lappend ks $k}; set ks", "a d g h"},
        {"llength [lindex [dict get $w a] 2]", "1"}}},
      {"leeres Objekt", "{}", "", {{"set w", ""}, {"dict size $w", "0"}, {"llength $w", "0"}}},
      {"leere Liste", "[]", "", {{"set w", ""}, {"llength $w", "0"}}},
      {"Text", R"("a {b} \"c\" $d [e]")", "", {{"set w", R"(a {b} "c" $d [e])"}}},
      {"Zahl", "-12.50e3", "", {{"set w", "-12.50e3"}}},
      {"wahr", "true", "", {{"set w", "true"}}},
      {"null", "null", "", {{"set w", ""}}},
      {"Text mit NUL und Zeichen jenseits U+FFFF",
       R"(["a\u0000b", "\ud83d\ude00"])",
       "list",
       {{"string length [lindex $w 0]", "3"}, {"string length [lindex $w 1]", "2"}}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const JsonRoh wert = gelesen(f.json);
    const tk::Wort auf_einmal = json_als_tcl(wert);
    const std::string text = lesen(auf_einmal, "set w");
    for (const std::size_t scheibe :
         {std::size_t{1}, std::size_t{3}, std::size_t{1000}, std::numeric_limits<std::size_t>::max()}) {
      SCOPED_TRACE(scheibe);
      int scheiben = 0;
      const tk::Wort w = in_scheiben(wert, scheibe, scheiben);
      EXPECT_EQ(art(w), f.art);
      for (const Form& form : f.formen) EXPECT_EQ(lesen(w, form.skript), form.erwartet) << form.skript;
      EXPECT_EQ(lesen(w, "set w"), text);
      // The forms above read the value; a fresh one has no text of its own.
      const tk::Wort frisch = in_scheiben(wert, scheibe, scheiben);
      if (f.art[0] != '\0') {
        EXPECT_EQ(frisch.obj()->bytes, nullptr);
      }
      // A container of values takes a slice per value.
      if (scheibe == 1 && f.art[0] != '\0' && f.json.size() > 2) {
        EXPECT_GE(scheiben, 2);
      }
    }
  }
}

std::string protokoll(int n) {
  std::string t = "[";
  for (int i = 0; i < n; ++i) {
    t += (i ? ", " : "") + std::string(R"({"ts": "12:00:00", "text": "Zwischenergebnis Nr. )") + std::to_string(i) +
         R"(", "n": )" + std::to_string(i % 2) + "}";
  }
  return t + "]";
}

// Many like records hold each name and each short value once: small objects
// are lists of their pairs whose equal texts are one Tcl object, and still
// read as dicts. Past the table's bound texts are leaves of their own.
TEST_F(JsonTclScheibenTest, KleineObjekteTeilenGleicheTexte) {
  const tk::Wort w = json_als_tcl(gelesen(protokoll(3)));
  const auto element = [&](int eintrag, int stelle) {
    Tcl_Obj* objekt = nullptr;
    Tcl_Obj* teil = nullptr;
    Tcl_ListObjIndex(nullptr, w.obj(), eintrag, &objekt);
    EXPECT_EQ(std::string(objekt->typePtr ? objekt->typePtr->name : ""), "list");
    Tcl_ListObjIndex(nullptr, objekt, stelle, &teil);
    return teil;
  };
  struct Fall {
    const char* name;
    int stelle;  // in each record: name, value, name, ...
    bool geteilt;
  };
  const Fall faelle[] = {
      {"Name", 0, true}, {"kurzer Wert", 1, true}, {"Name des langen Werts", 2, true}, {"langer Wert", 3, false}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ(element(0, f.stelle) == element(1, f.stelle), f.geteilt);
  }
  EXPECT_EQ(element(0, 5), element(2, 5));  // n is 0 in both
  EXPECT_NE(element(0, 5), element(1, 5));
  EXPECT_EQ(lesen(w, "lindex $w 1"), "ts 12:00:00 text {Zwischenergebnis Nr. 1} n 1");
  EXPECT_EQ(lesen(w, "dict get [lindex $w 2] text"), "Zwischenergebnis Nr. 2");
  // A record read as a dict and changed leaves the others as they were.
  EXPECT_EQ(lesen(w, "set e [lindex $w 0]; dict set e ts x; list $e [lindex $w 1]"),
            "{ts x text {Zwischenergebnis Nr. 0} n 0} {ts 12:00:00 text {Zwischenergebnis Nr. 1} n 1}");

  // Beyond the bound of shared texts, every name still reads right.
  const int viele = static_cast<int>(tk::BlattTeiler::HOECHSTENS) + 100;
  std::string t = "[";
  for (int i = 0; i < viele; ++i) t += (i ? ", {\"k" : "{\"k") + std::to_string(i) + "\": " + std::to_string(i) + "}";
  const tk::Wort gross = json_als_tcl(gelesen(t + "]"));
  EXPECT_EQ(lesen(gross, "dict get [lindex $w end] k" + std::to_string(viele - 1)), std::to_string(viele - 1));
  EXPECT_EQ(lesen(gross, "lindex $w " + std::to_string(viele - 50)),
            "k" + std::to_string(viele - 50) + " " + std::to_string(viele - 50));
}

// The JSON text of an answer is taken over whole where it is in Tcl's form
// already, and converted where it is not.
TEST_F(JsonTclScheibenTest, GanzerTextInTclForm) {
  struct Fall {
    const char* name;
    std::string text;
    const char* laenge;  // in Tcl's characters
  };
  const Fall faelle[] = {{"ASCII", "abc", "3"},
                         {"Umlaute", "Größe", "5"},
                         {"NUL", std::string("a\0b", 3), "3"},
                         {"jenseits U+FFFF", "x\xF0\x9F\x98\x80", "3"},
                         {"kaputt", "a\xFF\x62", "3"}};
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    tk::TclVorlage v;
    v.blatt(std::string(f.text));
    EXPECT_EQ(lesen(tk::vorlage_als_wort(v), "string length $w"), f.laenge);
  }
}

// Names that differ only in a broken part would meet in Tcl as U+FFFD: such an
// object stays a list of its pairs, both of them.
TEST_F(JsonTclScheibenTest, ObjektMitKaputtenNamenBleibtListeDerPaare) {
  JsonRoh objekt;
  objekt.art = JsonRoh::Art::objekt;
  for (const char* name : {"\xff", "\xfe"}) {
    JsonRoh wert;
    wert.art = JsonRoh::Art::text;
    wert.text = name[0] == '\xff' ? "eins" : "zwei";
    objekt.glieder.emplace_back(name, wert);
  }
  const tk::Wort w = json_als_tcl(objekt);
  EXPECT_EQ(lesen(w, "llength $w"), "4");
  EXPECT_EQ(lesen(w, "lindex $w 3"), "zwei");
}

TEST_F(JsonTclScheibenTest, AbbauInScheibenLaesstGehaltenesStehen) {
  struct Fall {
    const char* name;
    std::string json;
    const char* gehalten;  // a part another holder keeps, read from $w
    std::string erwartet;  // its text afterwards
    bool zerlegt;          // the value is taken apart, not only let go
  };
  const Fall faelle[] = {
      {"großes Objekt", grosses_objekt(3000), "dict get $w k17", "Wert 17", true},
      {"große Liste", grosse_liste(5000), "lindex $w 4000", "4000", true},
      {"verschachtelt", R"({"a": [1, {"b": [2, 3]}], "c": {"d": {"e": [4]}}})", "dict get $w c", "d {e 4}", true},
      {"ganz gehalten", R"({"a": [1, 2]})", "set w", "a {1 2}", false},
      {"geteilte Namen", protokoll(200), "lindex $w 150", "ts 12:00:00 text {Zwischenergebnis Nr. 150} n 0", true},
      {"leer", "{}", "return -level 0 {}", "", false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    tk::TclAbbau abbau;
    {
      const tk::Wort w = json_als_tcl(gelesen(f.json));
      lesen(w, std::string("set teil [") + f.gehalten + "]");
      Tcl_UnsetVar(interp_, "w", 0);
      abbau.hinzu(w);
    }
    // The only holder left, unless the part is the whole; one step at a time.
    int schritte = 0;
    for (bool leer = false; !leer; ++schritte) {
      std::size_t einer = 1;
      leer = abbau.weiter(einer);
    }
    EXPECT_TRUE(abbau.leer());
    EXPECT_EQ(schritte > 1, f.zerlegt) << schritte;
    EXPECT_EQ(lesen(tk::Wort(""), "set teil"), f.erwartet);
  }
}

}  // namespace
}  // namespace tandrel
