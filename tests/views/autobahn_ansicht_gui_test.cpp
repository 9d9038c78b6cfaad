// The pipeline view on real widgets: the text with its stage tags.

#include "support/gui_fixture.hpp"
#include "views/autobahn_modell.hpp"

namespace tandrel::test {
namespace {

class AutobahnAnsichtTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    starten();
  }
  AutobahnAnsicht& v() { return app->autobahn_ansicht(); }
  // Gives a flat list of start and end indices, or an empty string when the tag covers nothing.
  std::string bereich(const char* tag) { return rufe({v().ab_text, "tag", "ranges", tag}); }

  // The text and every tag's ranges, as the widget holds them.
  std::string inhalt(const std::string& widget) {
    // Tk keeps a final newline in every text widget; "end-1c" leaves it out. The selection is not
    // among the tags read here, so two widgets count as equal whatever is selected in them.
    std::string s = rufe({widget, "get", "1.0", "end-1c"});
    for (const char* tag :
         {"MISSION", "ARCHITEKT", "PLANER", "CODER", "KALKULATOR", "SYNTHESE", "body", "city", "ts"}) {
      s += std::string("\n#") + tag + ": " + rufe({widget, "tag", "ranges", tag});
    }
    return s;
  }
  // What writing the whole text anew gives for the document.
  std::string neu_geschrieben(const Json& d) {
    // Destroying a window that does not exist is no error in Tk, so the first call needs no
    // special case.
    const std::string ref = ".vergleich_text";
    rufe({"destroy", ref});
    rufe({"text", ref});
    tk::Woerter einfuegen{ref, "insert", "end"};
    for (const TextStueck& s : autobahn_modell(d).stuecke) {
      einfuegen.emplace_back(s.text);
      einfuegen.emplace_back(s.tag);
    }
    // The first three words are the widget, "insert" and "end". With no pieces after them Tk would
    // refuse the call for want of a text, so an empty model leaves the widget empty.
    if (einfuegen.size() > 3) rufe(einfuegen);
    return inhalt(ref);
  }
};

// The fixed time keeps two turns with equal arguments identical, so a test differs only where it
// means to.
Json turn(const std::string& stage, const std::string& city, const std::string& text) {
  return {{"stage", stage}, {"city", city}, {"ts", "2026-12-15 09:13:31"}, {"text", text}};
}

Json pipeline(std::vector<Json> turns) { return {{"lauf", 3}, {"aufgabe", "a"}, {"turns", std::move(turns)}}; }

TEST_F(AutobahnAnsichtTest, TagsUndText) {
  EXPECT_EQ(rufe({v().ab_text, "tag", "cget", "CODER", "-foreground"}), "#f4b03c");
  EXPECT_EQ(rufe({v().ab_text, "tag", "cget", "ts", "-font"}), app->schrift.c7);
  EXPECT_EQ(rufe({v().ab_text, "tag", "cget", "SYNTHESE", "-font"}), app->schrift.c9_fett);

  // Braces, dollar signs and brackets mean something to Tcl; the checks below expect them on
  // screen unchanged.
  app->_update_autobahn(Json::parse(R"({"lauf": 9, "working": "baut {x}", "aufgabe": "$a [b]", "turns": [
      {"stage": "coder", "city": "qwen", "ts": "2026-12-15 09:13:31", "text": "  Code 🙂\n"},
      {"stage": "Prüfer", "text": "p"}]})"));
  EXPECT_EQ(cget(v().ab_status, "-text"), "Lauf 9 · ");
  EXPECT_EQ(cget(v().ab_phase, "-text"), "▶ baut {x}");
  EXPECT_EQ(cget(v().ab_aufgabe, "-text"), "$a [b]");
  EXPECT_EQ(rufe({v().ab_text, "get", "1.0", "end-1c"}),
            "▸ CODER  qwen  2026-12-15 09:13\nCode 🙂\n\n▸ PRÜFER  —  \np\n\n");
  EXPECT_EQ(bereich("CODER"), "1.0 1.7");
  EXPECT_EQ(bereich("city"), "1.7 1.15 4.8 4.13");
  // A disabled text widget ignores inserts and deletes, also from the program, so an update has to
  // enable it for writing and disable it again afterwards.
  EXPECT_EQ(cget(v().ab_text, "-state"), "disabled");

  // Each update rebuilds the whole text.
  app->_update_autobahn(Json::parse(R"({"turns": null, "status": "ruht"})"));
  EXPECT_EQ(rufe({v().ab_text, "get", "1.0", "end-1c"}), "");
  EXPECT_EQ(bereich("CODER"), "");
  EXPECT_EQ(cget(v().ab_phase, "-text"), "▶ ruht");
}

// Each update replaces only what changed; the widget then holds exactly
// what writing the whole text anew would give.
TEST_F(AutobahnAnsichtTest, AenderungGibtDenselbenTextWieNeuSchreiben) {
  // Every turn has an emoji and umlauts before the end of its first line, so an offset counted in
  // the wrong unit would put a later replacement in the wrong column.
  std::vector<Json> basis;
  for (int i = 0; i < 40; ++i) {
    basis.push_back(turn(i % 2 ? "coder" : "planer", "modell-" + std::to_string(i),
                         "Schritt " + std::to_string(i) + ": ändert die Lösung 😀 und prüft\nZeile zwei"));
  }
  struct Fall {
    const char* name;
    std::function<void(std::vector<Json>&)> aendern;
  };
  // The cases change the start, middle and end of the text, and its length. The two emoji differ
  // only in their last UTF-8 byte, so a comparison by bytes has to step back to the start of the
  // character before it replaces anything.
  const std::vector<Fall> faelle = {
      {"ein Text in der Mitte", [](auto& t) { t[17]["text"] = "Schritt 17: ganz anders 🙂"; }},
      {"ein Zeichen nach dem Emoji",
       [](auto& t) { t[3]["text"] = "Schritt 3: ändert die Lösung 😀 und prüfT\nZeile zwei"; }},
      {"Emoji gegen Emoji", [](auto& t) { t[5]["text"] = "Schritt 5: ändert die Lösung 😁 und prüft\nZeile zwei"; }},
      {"Umlaut gegen Umlaut", [](auto& t) { t[6]["text"] = "Schritt 6: ändert die Lösüng 😀 und prüft\nZeile zwei"; }},
      {"eine Zeile mehr", [](auto& t) { t[8]["text"] = "a\nb\nc\nd"; }},
      {"andere Stufe", [](auto& t) { t[9]["stage"] = "synthese"; }},
      {"andere Stadt", [](auto& t) { t[0]["city"] = "ü"; }},
      {"Turn angehängt", [](auto& t) { t.push_back(turn("mission", "neu", "neu")); }},
      {"letzter Turn weg", [](auto& t) { t.pop_back(); }},
      {"erster Turn weg", [](auto& t) { t.erase(t.begin()); }},
      {"Turn eingefügt", [](auto& t) { t.insert(t.begin() + 20, turn("coder", "x", "y")); }},
      {"mehrere verstreut",
       [](auto& t) {
         for (int i : {1, 12, 39}) t[i]["text"] = "neu " + std::to_string(i);
       }},
      {"alles anders",
       [](auto& t) {
         for (auto& x : t) x["text"] = "anders";
       }},
      {"keine Turns mehr", [](auto& t) { t.clear(); }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // Going back to the base is itself an update from the previous case's result. The check after
    // it makes sure that a failure further down belongs to this case.
    app->_update_autobahn(pipeline(basis));
    ASSERT_EQ(inhalt(v().ab_text), neu_geschrieben(pipeline(basis)));
    std::vector<Json> neu = basis;
    f.aendern(neu);
    app->_update_autobahn(pipeline(neu));
    EXPECT_EQ(inhalt(v().ab_text), neu_geschrieben(pipeline(neu)));
    EXPECT_EQ(cget(v().ab_text, "-state"), "disabled");
  }
}

// A selection on turns that stayed outlives an update of another turn.
TEST_F(AutobahnAnsichtTest, AuswahlAufUnveraendertenTurnsBleibt) {
  std::vector<Json> turns;
  for (int i = 0; i < 5; ++i) turns.push_back(turn("coder", "m", "Text " + std::to_string(i)));
  app->_update_autobahn(pipeline(turns));
  rufe({v().ab_text, "tag", "add", "sel", "2.0", "2.6"});
  turns[4]["text"] = "Text vier";
  turns.push_back(turn("synthese", "m", "Ende"));
  app->_update_autobahn(pipeline(turns));
  EXPECT_EQ(bereich("sel"), "2.0 2.6");
  EXPECT_EQ(rufe({v().ab_text, "get", "2.0", "2.6"}), "Text 0");
  EXPECT_EQ(inhalt(v().ab_text), neu_geschrieben(pipeline(turns)));
}

}  // namespace
}  // namespace tandrel::test
