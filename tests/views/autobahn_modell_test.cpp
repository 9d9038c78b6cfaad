/*
 * Feeds small JSON documents to autobahn_modell and checks the plain data it returns, with no
 * widget involved. One part of the result is the heading texts, the other a flat list of text
 * pieces, each with the tag it is drawn in. Every turn that is an object adds four pieces in a
 * fixed order: stage, city, time and body. Tests that pick a piece by its index rely on that
 * order.
 */
#include "views/autobahn_modell.hpp"

#include <gtest/gtest.h>

#include "ui/leer_hinweis.hpp"

namespace tandrel {
namespace {

AutobahnModell modell(const char* json) { return autobahn_modell(Json::parse(json)); }

TEST(AutobahnModellTest, KopfZeilen) {
  struct Fall {
    const char* json;
    const char* lauf;
    const char* arbeit;
  };
  // A "working" that is empty or null gives way to "status", and "?" stands in when both are
  // missing. The time is cut after the minutes, so 09:13:31Z ends as 09:13.
  const Fall faelle[] = {
      {R"({"x": 1})", "Lauf ? · ", "▶ ?"},
      {R"({"lauf": 4, "updated": "2026-12-15T09:13:31Z"})", "Lauf 4 · 2026-12-15T09:13", "▶ ?"},
      {R"({"working": "", "status": "läuft"})", "Lauf ? · ", "▶ läuft"},
      {R"({"working": "CODER baut", "status": "läuft"})", "Lauf ? · ", "▶ CODER baut"},
      {R"({"working": null, "status": 3})", "Lauf ? · ", "▶ 3"},
  };
  for (const auto& f : faelle) {
    const AutobahnModell m = modell(f.json);
    EXPECT_EQ(m.lauf_text, f.lauf) << f.json;
    EXPECT_EQ(m.arbeit_text, f.arbeit) << f.json;
  }
  EXPECT_EQ(autobahn_modell(Json{{"aufgabe", std::string(400, 'q')}}).aufgabe, std::string(300, 'q'));
}

TEST(AutobahnModellTest, TurnsMitTags) {
  // The string among the turns is skipped, which leaves four turns and 16 pieces. An unknown or
  // missing stage gets the "body" tag. An empty city stays empty between its blanks, while a
  // missing one becomes a dash.
  const AutobahnModell m = modell(R"({"turns": [
      {"stage": "coder", "city": "qwen", "ts": "2026-12-15 09:13:31", "text": "\n\n  Code  \n"},
      {"stage": "prüfer", "city": "", "text": "x"},
      {"city": "k"},
      "kein Objekt",
      {"stage": "Synthese", "text": 5}]})");
  const std::vector<std::pair<std::string, std::string>> erwartet = {
      {"▸ CODER", "CODER"},  {"  qwen  ", "city"}, {"2026-12-15 09:13\n", "ts"}, {"Code\n\n", "body"},
      {"▸ PRÜFER", "body"},  {"    ", "city"},     {"\n", "ts"},                 {"x\n\n", "body"},
      {"▸ ", "body"},        {"  k  ", "city"},    {"\n", "ts"},                 {"\n\n", "body"},
      {"▸ SYNTHESE", "SYNTHESE"}, {"  —  ", "city"}, {"\n", "ts"},               {"5\n\n", "body"},
  };
  ASSERT_EQ(m.stuecke.size(), erwartet.size());
  for (std::size_t i = 0; i < erwartet.size(); ++i) {
    EXPECT_EQ(m.stuecke[i].text, erwartet[i].first) << i;
    EXPECT_EQ(m.stuecke[i].tag, erwartet[i].second) << i;
  }
}

TEST(AutobahnModellTest, TurnTextGetrimmtDannGekuerzt) {
  // The order matters: cutting to 1200 first would count the three leading blanks and leave only
  // 1197 letters. Index 3 is the body of the first turn.
  const AutobahnModell m = autobahn_modell(Json{{"turns", {{{"text", "  \n" + std::string(1500, 'z')}}}}});
  EXPECT_EQ(m.stuecke[3].text, std::string(1200, 'z') + "\n\n");
  for (const char* leer : {R"({"turns": null})", R"({"turns": []})", R"({"turns": "x"})", R"({"turns": {"a": 1}})"}) {
    EXPECT_TRUE(modell(leer).stuecke.empty()) << leer;
  }
}

// The tab says it is empty only while it has neither a task nor a turn to show.
TEST(AutobahnModellTest, LeerOhneAufgabeUndOhneTurn) {
  struct Fall {
    const char* json;
    bool leer;
  };
  // A list of turns without a single object counts as empty, but one turn with nothing except a
  // stage is enough to show.
  const Fall faelle[] = {
      {R"({"lauf": 1})", true},
      {R"({"lauf": 1, "aufgabe": "", "turns": []})", true},
      {R"({"turns": [7, "kein Objekt"]})", true},
      {R"({"aufgabe": "bauen"})", false},
      {R"({"turns": [{"stage": "CODER"}]})", false},
  };
  for (const Fall& f : faelle) {
    const AutobahnModell m = modell(f.json);
    EXPECT_EQ(m.leer_text.has_value(), f.leer) << f.json;
    if (m.leer_text) {
      EXPECT_EQ(*m.leer_text, LEER_AUTOBAHN);
    }
  }
}

}  // namespace
}  // namespace tandrel
