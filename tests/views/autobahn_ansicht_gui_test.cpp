// The pipeline view on real widgets: the text with its stage tags.

#include "support/gui_fixture.hpp"

namespace tandrel::test {
namespace {

class AutobahnAnsichtTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    starten();
  }
  AutobahnAnsicht& v() { return app->autobahn_ansicht(); }
  std::string bereich(const char* tag) { return rufe({v().ab_text, "tag", "ranges", tag}); }
};

TEST_F(AutobahnAnsichtTest, TagsUndText) {
  EXPECT_EQ(rufe({v().ab_text, "tag", "cget", "CODER", "-foreground"}), "#f4b03c");
  EXPECT_EQ(rufe({v().ab_text, "tag", "cget", "ts", "-font"}), app->schrift.c7);
  EXPECT_EQ(rufe({v().ab_text, "tag", "cget", "SYNTHESE", "-font"}), app->schrift.c9_fett);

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
  EXPECT_EQ(cget(v().ab_text, "-state"), "disabled");

  // Each update rebuilds the whole text.
  app->_update_autobahn(Json::parse(R"({"turns": null, "status": "ruht"})"));
  EXPECT_EQ(rufe({v().ab_text, "get", "1.0", "end-1c"}), "");
  EXPECT_EQ(bereich("CODER"), "");
  EXPECT_EQ(cget(v().ab_phase, "-text"), "▶ ruht");
}

}  // namespace
}  // namespace tandrel::test
