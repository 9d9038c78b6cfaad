// The live log's filter without widgets: which lines show for an input, where
// they start in the shown text, and where a line is found again afterwards.

#include "views/log_filter.hpp"

#include <gtest/gtest.h>

#include "views/schwarm_modell.hpp"

namespace tandrel {
namespace {

struct Fall {
  const char* filter;
  const char* zeile;
  bool passt;
};

TEST(LogFilterTest, TeiltextOhneRuecksichtAufGrossschreibung) {
  const Fall faelle[] = {
      {"", "[10:00] irgendwas", true},
      {"", "", true},
      {"macher", "[10:00] MACHER 2 fertig", true},
      {"MACHER", "[10:00] macher 2 fertig", true},
      {"10:0", "[10:00] x", true},
      {"fertig ", "[10:00] fertig", false},
      {"ä", "[1] ÄNDERUNG", true},
      {"ÄÖÜ", "[1] äöü", true},
      {"straße", "[1] STRASSE", false},  // one letter is never two
      {"ẞ", "[1] Straße", true},
      {"σ", "[1] ΟΔΥΣΣΕΥΣ", true},
      {"ς", "[1] ΣΟΦΙΑ", true},
      {"ж", "[1] ЖУРНАЛ", true},
      {"é", "[1] CAFÉ", true},
      {"e", "[1] CAFÉ", false},  // no accent is dropped
      {"🙂", "[1] ok 🙂 fertig", true},
      {"x", "[1] kaputt \xff x", true},
      {"Zeile 2", "[1] Zeile 1\nZeile 2", true},
      {"fehlt", "[1] alles da", false},
  };
  for (const Fall& f : faelle) {
    std::string puffer;
    EXPECT_EQ(LogFilter(f.filter).passt(f.zeile, puffer), f.passt) << "'" << f.filter << "' in '" << f.zeile << "'";
  }
  EXPECT_FALSE(LogFilter("").aktiv());
  EXPECT_TRUE(LogFilter(" ").aktiv());
}

TEST(LogFilterTest, AuswahlKenntZeilenanfaengeAuchBeiMehrzeiligenEintraegen) {
  const std::vector<std::string> zeilen = {"[1] alpha", "[2] beta\nmehr\nnoch", "[3] ALPHA", "[4] gamma"};
  const LogAuswahl alle = log_auswahl(zeilen, LogFilter());
  EXPECT_EQ(alle.text, "[1] alpha\n[2] beta\nmehr\nnoch\n[3] ALPHA\n[4] gamma");
  EXPECT_EQ(alle.eintraege, (std::vector<std::size_t>{0, 1, 2, 3}));
  EXPECT_EQ(alle.anfang, (std::vector<std::size_t>{1, 2, 5, 6}));

  const LogAuswahl alpha = log_auswahl(zeilen, LogFilter("Alpha"));
  EXPECT_EQ(alpha.text, "[1] alpha\n[3] ALPHA");
  EXPECT_EQ(alpha.eintraege, (std::vector<std::size_t>{0, 2}));
  EXPECT_EQ(alpha.anfang, (std::vector<std::size_t>{1, 2}));

  const LogAuswahl keine = log_auswahl(zeilen, LogFilter("delta"));
  EXPECT_EQ(keine.text, "");
  EXPECT_TRUE(keine.eintraege.empty());
}

TEST(LogFilterTest, ZeileWirdNachAenderungWiedergefunden) {
  const std::vector<std::string> zeilen = {"[1] a", "[2] b", "[3] a", "[4] b", "[5] a"};
  const LogAuswahl alle = log_auswahl(zeilen, LogFilter());
  const LogAuswahl nur_a = log_auswahl(zeilen, LogFilter("a"));
  // The same line, wherever it stands now.
  EXPECT_EQ(log_wiederfinden(alle, "[3] a", 2), 2u);
  EXPECT_EQ(log_wiederfinden(nur_a, "[3] a", 2), 1u);
  // A line that the filter hides gives way to the next shown one.
  EXPECT_EQ(log_wiederfinden(nur_a, "[4] b", 3), 2u);
  EXPECT_EQ(log_wiederfinden(nur_a, "[9] b", 9), nur_a.eintraege.size());

  // After the oldest lines were dropped, of two equal lines the nearer one counts.
  const std::vector<std::string> doppelt = {"x", "[1] gleich", "y", "[1] gleich", "z"};
  const LogAuswahl d = log_auswahl(doppelt, LogFilter());
  EXPECT_EQ(log_wiederfinden(d, "[1] gleich", 4), 3u);
  EXPECT_EQ(log_wiederfinden(d, "[1] gleich", 0), 1u);
}

TEST(LogFilterTest, ModellLiefertDieZeilenEinzeln) {
  const SchwarmModell m =
      schwarm_modell(Json::parse(R"({"log": [{"ts": "10:00", "text": "a"}, 5, {"text": "b\nc"}]})"));
  EXPECT_EQ(m.log_zeilen, (std::vector<std::string>{"[10:00] a", "[] b\nc"}));
  EXPECT_EQ(m.log, log_auswahl(m.log_zeilen, LogFilter()).text);
  EXPECT_EQ(m.log_stellen, (std::vector<std::size_t>{0, 2}));
  EXPECT_FALSE(m.log_gekuerzt);
}

// A log of 5000 entries and 5 that are no objects: the model draws the newest 1000,
// the search finds matches among all of them and shows the newest 1000 matches. Entry
// i stands at position i + i / 1000 + 1.
TEST(LogFilterTest, SucheUeberDasGanzeLog) {
  Json log = Json::array();
  for (int i = 0; i < 5000; ++i) {
    if (i % 1000 == 0) log.push_back("kein Objekt");
    std::string text = i % 2 == 0 ? "gerade" : "ungerade";
    if (i == 3) text = "Fehler\nalt";
    log.push_back({{"ts", std::to_string(i)}, {"text", text}});
  }
  const Json d{{"log", log}};
  const SchwarmModell m = schwarm_modell(d);
  EXPECT_TRUE(m.log_gekuerzt);
  EXPECT_EQ(m.log_zeilen.front(), "[4000] gerade");
  EXPECT_EQ(m.log_stellen.front(), 4005u);
  EXPECT_EQ(log_auswahl(m.log_zeilen, LogFilter("UNgerade"), m.log_stellen).eintraege.front(), 4006u);

  const auto nie = [] { return false; };
  const std::optional<LogAuswahl> fehler = log_durchsuchen(d, LogFilter("FEHLER"), nie);
  ASSERT_TRUE(fehler);
  EXPECT_EQ(fehler->text, "[3] Fehler\nalt");
  EXPECT_EQ(fehler->eintraege, (std::vector<std::size_t>{4}));
  EXPECT_EQ(fehler->weitere, 0u);
  EXPECT_EQ(log_hinweis(*fehler), "");

  // 2499 odd entries match; the newest 1000 show, from entry 3001 on.
  const std::optional<LogAuswahl> ungerade = log_durchsuchen(d, LogFilter("ungerade"), nie);
  ASSERT_TRUE(ungerade);
  ASSERT_EQ(ungerade->zeilen.size(), LOG_ZEILEN_HOECHSTENS);
  EXPECT_EQ(ungerade->zeilen.front(), "[3001] ungerade");
  EXPECT_EQ(ungerade->zeilen.back(), "[4999] ungerade");
  EXPECT_EQ(ungerade->eintraege.front(), 3005u);
  EXPECT_EQ(ungerade->anfang.back(), LOG_ZEILEN_HOECHSTENS);
  EXPECT_EQ(ungerade->weitere, 1499u);
  EXPECT_EQ(log_hinweis(*ungerade), "… 1499 ältere Treffer, nur die neuesten 1000 gezeigt");
  // The lines of the newest entries are those the model draws, at the same indices.
  const LogAuswahl im_modell = log_auswahl(m.log_zeilen, LogFilter("ungerade"), m.log_stellen);
  EXPECT_EQ(std::vector<std::string>(ungerade->zeilen.end() - 500, ungerade->zeilen.end()), im_modell.zeilen);
  EXPECT_EQ(std::vector<std::size_t>(ungerade->eintraege.end() - 500, ungerade->eintraege.end()), im_modell.eintraege);

  // A search that is no longer wanted stops.
  int gefragt = 0;
  EXPECT_FALSE(log_durchsuchen(d, LogFilter("ungerade"), [&] { return ++gefragt > 2; }));
  EXPECT_EQ(gefragt, 3);
  EXPECT_EQ(log_durchsuchen(Json{{"log", 5}}, LogFilter("x"), nie)->text, "");
}

}  // namespace
}  // namespace tandrel
