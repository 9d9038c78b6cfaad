#include "views/schwarm_modell.hpp"

#include <gtest/gtest.h>

#include "ui/aussehen.hpp"
#include "text/utf8.hpp"

namespace tandrel {
namespace {

SchwarmModell schwarm_aus(const char* json) { return schwarm_modell(Json::parse(json)); }

TEST(SchwarmModellTest, DokumentMitPhaseUndLaufAllein) {
  const SchwarmModell m = schwarm_aus(R"({"phase": "plan", "lauf": 7, "status": "idle"})");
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
    const SchwarmModell m = schwarm_aus(f.json);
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
    const SchwarmModell m = schwarm_aus(f.json);
    ASSERT_EQ(m.karten.size(), f.karten) << f.json;
    EXPECT_EQ(m.karten[0].city_zeile, f.city_zeile) << f.json;
    EXPECT_EQ(m.karten[0].safety_zeile, f.safety_zeile) << f.json;
  }
  // Everything else of odd type still yields texts.
  const SchwarmModell m = schwarm_aus(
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
    const SchwarmModell m = schwarm_aus(f.json);
    EXPECT_EQ(m.synth_head, f.kopf) << f.json;
    EXPECT_EQ(m.synth_text, f.text) << f.json;
  }
}

TEST(SchwarmModellTest, ZeitzeileNurMitGesamtzeit) {
  const SchwarmModell m = schwarm_aus(
      R"({"timing": {"strateg_s": 2.5, "macher_parallel_s": 12.0, "synthese_s": 3, "total_s": 17.5}})");
  ASSERT_TRUE(m.timing);
  EXPECT_EQ(*m.timing, "Strateg 2.5s · Macher parallel 12.0s · Synthese 3s · gesamt 17.5s");
  EXPECT_EQ(*schwarm_aus(R"({"timing": {"total_s": 4}})").timing,
            "Strateg ?s · Macher parallel ?s · Synthese ?s · gesamt 4s");
  for (const char* ohne : {R"({"x": 1})", R"({"timing": {"total_s": 0}})", R"({"timing": {"total_s": null}})",
                           R"({"timing": {"strateg_s": 1}})"}) {
    EXPECT_FALSE(schwarm_aus(ohne).timing) << ohne;
  }
}

TEST(SchwarmModellTest, Log) {
  EXPECT_EQ(schwarm_aus(R"({"log": [{"ts": "10:00", "text": "a"}, {"text": "b"}, {"ts": "10:02", "text": "c"}]})").log,
            "[10:00] a\n[] b\n[10:02] c");
  EXPECT_EQ(schwarm_aus(R"({"log": [{"ts": "1"}, 5, "x", {"text": "z"}]})").log, "[1] \n[] z");
  EXPECT_EQ(schwarm_aus(R"({"log": null})").log, "");
}

// Every text from the document that reaches a label is cut, so no label can
// grow past what X draws, however long the document's texts are.
TEST(SchwarmModellTest, LabelTexteHabenEinenSchnitt) {
  const std::string lang(100000, 'x');
  const std::string x64(64, 'x');
  struct Fall {
    Json d;
    std::string SchwarmModell::*feld;
    std::string erwartet;
  };
  const Fall faelle[] = {
      {{{"mission", lang}}, &SchwarmModell::mission, "MISSION:  " + std::string(500, 'x')},
      {{{"mission", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj"}}, &SchwarmModell::mission, "MISSION:  a\nb\nc\nd\ne\nf\ng\nh"},
      {{{"strateg", {{"city", lang}}}}, &SchwarmModell::strateg, "STRATEG (" + x64 + "):  wartet…"},
      {{{"synthese", {{"city", lang}}}}, &SchwarmModell::synth_head, "★ DAS WERK  (" + x64 + ")"},
      {{{"phase", lang}, {"lauf", lang}, {"queue_offen", lang}},
       &SchwarmModell::status_text,
       "● " + std::string(32, 'x') + " · Lauf " + std::string(12, 'x') + " · " + std::string(12, 'x') + " in Queue"},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(schwarm_modell(f.d).*f.feld, f.erwartet) << f.d.dump().substr(0, 60);
  }

  struct KartenFall {
    Json macher;
    std::string city_zeile;
  };
  const KartenFall karten[] = {
      {{{"city", lang}}, x64 + "  ·  —"},
      {{{"city", "a\nb"}, {"provider", lang}, {"status", lang}},
       "a b @" + std::string(32, 'x') + "  ·  " + std::string(32, 'x')},
  };
  for (const KartenFall& f : karten) {
    EXPECT_EQ(schwarm_modell(Json{{"macher", Json::array({f.macher})}}).karten.at(0).city_zeile, f.city_zeile);
  }
  const Json viele_funde(100000, "PII");
  const std::string safety = schwarm_modell(Json{{"macher", {{{"safety", viele_funde}}}}}).karten.at(0).safety_zeile;
  EXPECT_EQ(zeichenzahl(safety), 160u);
  EXPECT_EQ(safety.rfind("⚠ SAFETY: PII PII ", 0), 0u);

  const SchwarmModell t = schwarm_modell(Json{{"timing", {{"total_s", lang}}}});
  EXPECT_EQ(*t.timing, "Strateg ?s · Macher parallel ?s · Synthese ?s · gesamt " + std::string(16, 'x') + "s");
}

TEST(SchwarmModellTest, StatuszeileBleibtEineZeile) {
  std::string marken = "a";
  for (int i = 0; i < 300; ++i) marken += "\u0301";
  struct Fall {
    std::string phase;
    std::string erwartet;
  };
  const Fall faelle[] = {
      {"plan\nung\r\t\x1b[31m", "● plan ung   [31m · Lauf 1"},
      {"\u202eplan\u2066", "●  plan  · Lauf 1"},
      {"תכנון", "● תכנון · Lauf 1"},
      {marken, "● a\u0301\u0301\u0301\u0301 · Lauf 1"},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(schwarm_modell(Json{{"phase", f.phase}, {"lauf", 1}}).status_text, f.erwartet) << f.phase;
  }
}

TEST(SchwarmModellTest, HoechstensVierundzwanzigKarten) {
  struct Fall {
    std::size_t macher;
    std::size_t karten;
    std::optional<std::string> weitere;
  };
  const Fall faelle[] = {
      {0, 1, std::nullopt},
      {24, 24, std::nullopt},
      {25, 24, "+1 weitere Macher"},
      {3000, 24, "+2976 weitere Macher"},
  };
  for (const Fall& f : faelle) {
    Json macher = Json::array();
    for (std::size_t i = 0; i < f.macher; ++i) macher.push_back({{"city", "m" + std::to_string(i)}});
    const SchwarmModell m = schwarm_modell(Json{{"macher", macher}});
    EXPECT_EQ(m.macher_anzahl, f.macher);
    ASSERT_EQ(m.karten.size(), f.karten) << f.macher;
    EXPECT_EQ(m.weitere_macher, f.weitere) << f.macher;
    EXPECT_EQ(m.karten.back().titel, "MACHER " + std::to_string(f.karten));
  }
}

// The text widgets get a bounded text whose lines Tk lays out quickly; the
// copy button still gets the whole result.
TEST(SchwarmModellTest, LangeTexteWerdenFuerDieAnzeigeGeschnitten) {
  std::string woerter;
  while (woerter.size() < (10u << 20)) woerter += "wort ";
  const auto laengste_zeile = [](const std::string& text) {
    std::size_t laengste = 0, anfang = 0;
    for (std::size_t ende; (ende = text.find('\n', anfang)) != std::string::npos; anfang = ende + 1) {
      laengste = std::max(laengste, ende - anfang);
    }
    return std::max(laengste, text.size() - anfang);
  };

  const SchwarmModell m = schwarm_modell(Json{{"macher", {{{"text", woerter}}}},
                                              {"synthese", {{"text", woerter + "\nURTEIL: GO"}}},
                                              {"log", {{{"ts", "1"}, {"text", woerter}}}}});
  EXPECT_EQ(zeichenzahl(m.karten[0].text), 50000u);
  EXPECT_EQ(zeichenzahl(m.synth_text), 200000u);
  EXPECT_EQ(m.synth_text.rfind("wort wort", 0), 0u);
  EXPECT_EQ(m.werk, woerter + "\nURTEIL: GO");
  EXPECT_EQ(m.urteil, "GO");  // the verdict is read from the whole text
  EXPECT_EQ(zeichenzahl(m.log), 4u + 2000u);
  for (const std::string* text : {&m.karten[0].text, &m.synth_text, &m.log}) {
    EXPECT_LE(laengste_zeile(*text), 2000u + 4u);
  }

  // A text of nothing but line breaks is cut by its number of lines.
  const SchwarmModell z = schwarm_modell(Json{{"macher", {{{"text", std::string(1000000, '\n')}}}},
                                              {"synthese", {{"text", "x" + std::string(1000000, '\n')}}}});
  EXPECT_EQ(z.karten[0].text, std::string(999, '\n'));
  EXPECT_EQ(z.synth_text, "x" + std::string(4999, '\n'));
}

TEST(SchwarmModellTest, LogZeigtDieNeuestenEintraege) {
  Json log = Json::array();
  for (int i = 0; i < 5000; ++i) log.push_back({{"ts", std::to_string(i)}, {"text", "e"}});
  log.push_back("kein Objekt");
  const std::string text = schwarm_modell(Json{{"log", log}}).log;
  EXPECT_EQ(text.rfind("[4000] e\n[4001] e\n", 0), 0u);
  EXPECT_EQ(text.substr(text.size() - 9), "\n[4999] e");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 999);
  // The time stamp is one short line, however long or broken it is.
  EXPECT_EQ(schwarm_modell(Json::parse(R"({"log": [{"ts": "10:00\n10:01 und noch viel mehr", "text": "a"}]})")).log,
            "[10:00 10:01 und ] a");
}

}  // namespace
}  // namespace tandrel
