#include "views/schwarm_model.hpp"

#include <gtest/gtest.h>

#include "app/theme.hpp"

namespace tandrel {
namespace {

SchwarmModell modell(const char* json) { return schwarm_modell(Json::parse(json)); }

TEST(SchwarmModellTest, DokumentMitPhaseUndLaufAllein) {
  const SchwarmModell m = modell(R"({"phase": "plan", "lauf": 7, "status": "idle"})");
  EXPECT_EQ(m.status_text, "● plan · Lauf 7");
  EXPECT_EQ(m.status_farbe, DIM);
  EXPECT_EQ(m.mission, "MISSION:  ");
  EXPECT_EQ(m.strateg, "STRATEG (—):  wartet…");
  ASSERT_EQ(m.karten.size(), 1u);
  EXPECT_EQ(m.macher_anzahl, 0u);
  EXPECT_EQ(m.karten[0].titel, "MACHER 1");
  EXPECT_EQ(m.karten[0].city_zeile, "—  ·  —");
  EXPECT_EQ(m.karten[0].safety_zeile, "");
  EXPECT_EQ(m.karten[0].text, "");
  EXPECT_EQ(m.synth_head, "★ DAS WERK");
  EXPECT_EQ(m.synth_text, "(wartet auf die Macher…)");
  EXPECT_FALSE(m.timing);
  EXPECT_EQ(m.log, "");
}

TEST(SchwarmModellTest, StatuszeileUndFarbe) {
  struct Fall {
    const char* json;
    const char* text;
    const char* farbe;
  };
  const Fall faelle[] = {
      {R"({"x": 1})", "● ? · Lauf ?", DIM},
      {R"({"phase": "a", "lauf": 2, "queue_offen": 3, "status": "running"})", "● a · Lauf 2 · 3 in Queue", SIGNAL},
      {R"({"phase": "a", "lauf": 2, "queue_offen": 0})", "● a · Lauf 2", DIM},
      {R"({"phase": "a", "lauf": 2, "queue_offen": null})", "● a · Lauf 2", DIM},
      {R"({"phase": "a", "lauf": 2, "status": "Running"})", "● a · Lauf 2", DIM},
      {R"({"phase": "a", "lauf": 2, "status": ["running"]})", "● a · Lauf 2", DIM},
      {R"({"phase": 4.5, "lauf": "12"})", "● 4.5 · Lauf 12", DIM},
      {R"({"phase": null, "lauf": null})", "● ? · Lauf ?", DIM},
  };
  for (const auto& f : faelle) {
    const SchwarmModell m = modell(f.json);
    EXPECT_EQ(m.status_text, f.text) << f.json;
    EXPECT_EQ(m.status_farbe, f.farbe) << f.json;
  }
}

TEST(SchwarmModellTest, MissionUndStrateg) {
  const std::string lang(300, 'x');
  const SchwarmModell m =
      schwarm_modell(Json{{"mission", "Baue [exec rm] $x {y}"}, {"strateg", {{"city", "qwen"}, {"text", lang}}}});
  EXPECT_EQ(m.mission, "MISSION:  Baue [exec rm] $x {y}");
  EXPECT_EQ(m.strateg, "STRATEG (qwen):  " + std::string(220, 'x'));
  // The cut counts characters, not bytes.
  const SchwarmModell u = schwarm_modell(Json{{"strateg", {{"text", std::string(300 / 3 * 3, 'a') + "🙂"}}}});
  EXPECT_EQ(u.strateg, "STRATEG (—):  " + std::string(220, 'a'));
  std::string emojis;
  for (int i = 0; i < 230; ++i) emojis += "🙂";
  const SchwarmModell e = schwarm_modell(Json{{"strateg", {{"text", emojis}}}});
  EXPECT_EQ(e.strateg, "STRATEG (—):  " + emojis.substr(0, 220 * 4));
}

TEST(SchwarmModellTest, Karten) {
  Json macher = Json::array();
  for (int i = 0; i < 9; ++i) macher.push_back({{"city", "m" + std::to_string(i)}, {"status", "ok"}});
  macher[0]["provider"] = "groq";
  macher[1]["safety"] = {"PII", "Injection"};
  macher[2]["safety"] = Json::array();
  macher[3]["text"] = "Ergebnis";
  const SchwarmModell m = schwarm_modell(Json{{"macher", macher}});
  ASSERT_EQ(m.karten.size(), 9u);
  EXPECT_EQ(m.karten[0].city_zeile, "m0 @groq  ·  ok");
  EXPECT_EQ(m.karten[1].city_zeile, "m1  ·  ok");
  EXPECT_EQ(m.karten[1].safety_zeile, "⚠ SAFETY: PII Injection");
  EXPECT_EQ(m.karten[2].safety_zeile, "");
  EXPECT_EQ(m.karten[3].text, "Ergebnis");
  EXPECT_EQ(m.karten[8].titel, "MACHER 9");
  EXPECT_EQ(m.karten[8].farbe, "#f4b03c");
  EXPECT_EQ(m.karten[1].farbe, "#c8ff3c");
}

TEST(SchwarmModellTest, UnerwarteteTypenWerfenNicht) {
  struct Fall {
    const char* json;
    std::size_t karten;
    const char* city_zeile;
    const char* safety_zeile;
  };
  const Fall faelle[] = {
      {R"({"macher": "drei"})", 1, "—  ·  —", ""},
      {R"({"macher": {"a": 1}})", 1, "—  ·  —", ""},
      {R"({"macher": [7, "x"]})", 2, "—  ·  —", ""},
      {R"({"macher": [{"city": 5, "status": true, "provider": [1]}]})", 1, "5 @[1]  ·  ja", ""},
      {R"({"macher": [{"safety": "eine Warnung"}]})", 1, "—  ·  —", "⚠ SAFETY: eine Warnung"},
      {R"({"macher": [{"safety": [1, null, ["x"]]}]})", 1, "—  ·  —", "⚠ SAFETY: 1  [\"x\"]"},
      {R"({"macher": [{"text": {"a": 1}}]})", 1, "—  ·  —", ""},
  };
  for (const auto& f : faelle) {
    const SchwarmModell m = modell(f.json);
    ASSERT_EQ(m.karten.size(), f.karten) << f.json;
    EXPECT_EQ(m.karten[0].city_zeile, f.city_zeile) << f.json;
    EXPECT_EQ(m.karten[0].safety_zeile, f.safety_zeile) << f.json;
  }
  // Everything else of odd type still yields texts.
  const SchwarmModell m = modell(
      R"({"mission": 5, "strateg": "x", "synthese": [1], "timing": "t", "log": "l", "macher": [{"text": 3}]})");
  EXPECT_EQ(m.mission, "MISSION:  5");
  EXPECT_EQ(m.karten[0].text, "3");
  EXPECT_EQ(m.synth_text, "(wartet auf die Macher…)");
  EXPECT_FALSE(m.timing);
  EXPECT_EQ(m.log, "");
}

TEST(SchwarmModellTest, ErgebnisKopfUndUrteil) {
  struct Fall {
    const char* json;
    const char* kopf;
    const char* text;
  };
  const Fall faelle[] = {
      {R"({"synthese": {"city": "kimi", "text": "Gut.\nURTEIL: GO"}})", "★ DAS WERK  (kimi)   —  URTEIL: GO",
       "Gut.\nURTEIL: GO"},
      {R"({"synthese": {"text": "urteil:\nnachbessern"}})", "★ DAS WERK   —  URTEIL: NACHBESSERN",
       "urteil:\nnachbessern"},
      {R"({"synthese": {"city": "kimi"}})", "★ DAS WERK  (kimi)", "(wartet auf die Macher…)"},
      {R"({"synthese": {"text": "kein Urteil"}})", "★ DAS WERK", "kein Urteil"},
  };
  for (const auto& f : faelle) {
    const SchwarmModell m = modell(f.json);
    EXPECT_EQ(m.synth_head, f.kopf) << f.json;
    EXPECT_EQ(m.synth_text, f.text) << f.json;
  }
}

TEST(SchwarmModellTest, ZeitzeileNurMitGesamtzeit) {
  const SchwarmModell m = modell(
      R"({"timing": {"strateg_s": 2.5, "macher_parallel_s": 12.0, "synthese_s": 3, "total_s": 17.5}})");
  ASSERT_TRUE(m.timing);
  EXPECT_EQ(*m.timing, "Strateg 2.5s · Macher parallel 12.0s · Synthese 3s · gesamt 17.5s");
  EXPECT_EQ(*modell(R"({"timing": {"total_s": 4}})").timing,
            "Strateg ?s · Macher parallel ?s · Synthese ?s · gesamt 4s");
  for (const char* ohne : {R"({"x": 1})", R"({"timing": {"total_s": 0}})", R"({"timing": {"total_s": null}})",
                           R"({"timing": {"strateg_s": 1}})"}) {
    EXPECT_FALSE(modell(ohne).timing) << ohne;
  }
}

TEST(SchwarmModellTest, Log) {
  EXPECT_EQ(modell(R"({"log": [{"ts": "10:00", "text": "a"}, {"text": "b"}, {"ts": "10:02", "text": "c"}]})").log,
            "[10:00] a\n[] b\n[10:02] c");
  EXPECT_EQ(modell(R"({"log": [{"ts": "1"}, 5, "x", {"text": "z"}]})").log, "[1] \n[] z");
  EXPECT_EQ(modell(R"({"log": null})").log, "");
}

}  // namespace
}  // namespace tandrel
