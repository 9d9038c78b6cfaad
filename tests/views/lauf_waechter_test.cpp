/*
 * Feeds LaufWaechter::sehen one document after another, as a refresh would, and checks when it
 * announces a run and in which words. The verdict is passed in beside the document, so the watcher
 * need not find it in the text. It carries state between calls: the first document is only a
 * starting point, and a run already decided there stays silent. After that a run is told once, for
 * its verdict or its failure, so the order of the documents decides the outcome.
 */
#include "views/lauf_waechter.hpp"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

Json lauf(int nummer, const char* status, const char* synthese, const char* mission = "Plane ein Straßenfest") {
  return Json{{"lauf", nummer}, {"status", status}, {"mission", mission}, {"synthese", {{"text", synthese}}}};
}

// What the swarm view would have found in the document.
std::optional<std::string> urteil_von(const Json& d) {
  // The document must have a synthese.text string, as the const operator[] cannot add a missing
  // member. Tests with incomplete documents therefore call sehen directly.
  const std::string text = d["synthese"]["text"].get<std::string>();
  if (text.find("GO") != std::string::npos) return "GO";
  if (text.find("NACHBESSERN") != std::string::npos) return "NACHBESSERN";
  return std::nullopt;
}

// The titles announced for a sequence of documents.
std::vector<std::string> angekuendigt(const std::vector<Json>& folge) {
  // One watcher sees the whole sequence, because what it announces depends on the earlier
  // documents.
  LaufWaechter w;
  std::vector<std::string> titel;
  for (const Json& d : folge) {
    if (auto a = w.sehen(d, urteil_von(d))) titel.push_back(a->text);
  }
  return titel;
}

TEST(LaufWaechterTest, EinmalProLaufNieFuerDenBeimStartEntschiedenen) {
  struct Fall {
    const char* name;
    std::vector<Json> folge;
    std::vector<std::string> erwartet;
  };
  // Only the first document is exempt: run 8 is decided when it is first seen, yet it is told,
  // because run 6 came before it. The status must match as a whole, so "failed soon" is no
  // failure, and a failure is announced in the status's own spelling.
  const Fall faelle[] = {
      {"Lauf bekommt sein Urteil",
       {lauf(1, "running", ""), lauf(1, "running", "URTEIL: GO")},
       {"Lauf 1 · URTEIL: GO"}},
      {"beim Start schon entschieden",
       {lauf(1, "wartet", "URTEIL: GO"), lauf(1, "wartet", "URTEIL: GO"), lauf(2, "running", ""),
        lauf(2, "running", "URTEIL: NACHBESSERN")},
       {"Lauf 2 · URTEIL: NACHBESSERN"}},
      {"höchstens einmal pro Lauf, auch wenn danach der Status fehlschlägt",
       {lauf(3, "running", ""), lauf(3, "running", "URTEIL: GO"), lauf(3, "failed", "URTEIL: GO"),
        lauf(3, "FEHLER", "")},
       {"Lauf 3 · URTEIL: GO"}},
      {"fehlgeschlagener Lauf",
       {lauf(4, "running", ""), lauf(4, "Fehlgeschlagen", "")},
       {"Lauf 4 · Status: Fehlgeschlagen"}},
      {"anderer Status ist kein Fehlschlag",
       {lauf(5, "running", ""), lauf(5, "wartet", ""), lauf(5, "failed soon", "")},
       {}},
      {"ein verpasster Lauf zählt beim Wiederkommen",
       {lauf(6, "running", ""), lauf(8, "wartet", "URTEIL: GO")},
       {"Lauf 8 · URTEIL: GO"}},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(angekuendigt(f.folge), f.erwartet) << f.name;
  }
}

TEST(LaufWaechterTest, TitelAusUrteilUndDenErstenWoerternDerMission) {
  struct Fall {
    Json mission;
    std::string erwartet;
  };
  // At most eight words are kept, with any run of white space as one space, and an ellipsis marks
  // a cut: ten words lose two, and a single word of 100 characters stops at 60. An empty or null
  // mission gives way to the run number.
  const Fall faelle[] = {
      {"Plane ein Straßenfest", "GO — Plane ein Straßenfest"},
      {"eins zwei drei vier fünf sechs sieben acht neun zehn", "GO — eins zwei drei vier fünf sechs sieben acht …"},
      {"  Zeile\neins\t\tund  zwei  ", "GO — Zeile eins und zwei"},
      {std::string(100, 'x'), "GO — " + std::string(60, 'x') + " …"},
      {"", "GO — Lauf 7"},
      {nullptr, "GO — Lauf 7"},
      {Json::array({1, 2}), "GO — [1, 2]"},
  };
  for (const Fall& f : faelle) {
    LaufWaechter w;
    Json d = lauf(7, "running", "");
    // This undecided first look is needed, since a run decided in the first document would not be
    // announced. The mission is set afterwards, so the title has to come from the deciding
    // document.
    w.sehen(d, std::nullopt);
    d["mission"] = f.mission;
    const auto a = w.sehen(d, "GO");
    ASSERT_TRUE(a) << f.mission.dump();
    EXPECT_EQ(a->titel, f.erwartet) << f.mission.dump();
    EXPECT_EQ(a->lauf, "7");
  }
}

// Runs whose numbers differ only beyond what a row shows, or only in their
// type, are different runs: each is told, under its number as shown.
TEST(LaufWaechterTest, JederLaufMitSeinerGanzenNummer) {
  const auto entschieden = [](const Json& nummer) {
    return Json{{"lauf", nummer}, {"status", "running"}, {"mission", ""}, {"synthese", {{"text", "URTEIL: GO"}}}};
  };
  struct Fall {
    std::vector<Json> nummern;
    std::vector<std::string> erwartet;
  };
  // The first number of each row is the starting point and stays silent, so four numbers give
  // three announcements. The shown number stops at 12 characters, but the comparison uses the
  // whole value and its type: 7 and "7" are two runs.
  const Fall faelle[] = {
      {{"lauf-2026-12-17-0001", "lauf-2026-12-17-0002", "lauf-2026-12-17-0003", "lauf-2026-12-17-0004"},
       {"Lauf lauf-2026-12 · URTEIL: GO", "Lauf lauf-2026-12 · URTEIL: GO", "Lauf lauf-2026-12 · URTEIL: GO"}},
      {{1734470000001, 1734470000002, 1734470000003},
       {"Lauf 173447000000 · URTEIL: GO", "Lauf 173447000000 · URTEIL: GO"}},
      {{"x", 7, "7"}, {"Lauf 7 · URTEIL: GO", "Lauf 7 · URTEIL: GO"}},
  };
  for (const Fall& f : faelle) {
    std::vector<Json> folge;
    for (const Json& n : f.nummern) folge.push_back(entschieden(n));
    EXPECT_EQ(angekuendigt(folge), f.erwartet) << f.nummern.front();
  }
  LaufWaechter w;
  w.sehen(entschieden("x"), "GO");
  const auto a = w.sehen(entschieden("lauf-2026-12-17-0001"), "GO");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->lauf, "lauf-2026-12");
  EXPECT_EQ(a->titel, "GO — Lauf lauf-2026-12");
}

TEST(LaufWaechterTest, DokumentOhneLaufnummerOderMitFremdenTypen) {
  LaufWaechter w;
  EXPECT_FALSE(w.sehen(Json::object(), std::nullopt));
  const auto a = w.sehen(Json{{"status", 12}, {"lauf", nullptr}}, "GO");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->text, "Lauf ? · URTEIL: GO");
  EXPECT_FALSE(w.sehen(Json{{"status", "failed"}}, std::nullopt)) << "the same run";

  // A document without a run number is a different run from "x", and its failure is told without a
  // verdict.
  LaufWaechter neu;
  neu.sehen(Json{{"lauf", "x"}}, std::nullopt);
  const auto b = neu.sehen(Json{{"status", "error"}}, std::nullopt);
  ASSERT_TRUE(b);
  EXPECT_TRUE(b->fehlgeschlagen);
  EXPECT_EQ(b->titel, "FEHLGESCHLAGEN — Lauf ?");
}

}  // namespace
}  // namespace tandrel
