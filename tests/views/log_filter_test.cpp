// The live log's filter without widgets: which lines show for an input, where
// they start in the shown text, and where a line is found again afterwards.

#include "views/log_filter.hpp"

#include <gtest/gtest.h>

#include "text/faltung.hpp"
#include "views/schwarm_model.hpp"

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

TEST(LogFilterTest, FaltenLaesstKaputteBytesUndAndereZeichenStehen) {
  EXPECT_EQ(gefaltet("ABC xyz ÄÖÜ ẞ"), "abc xyz äöü ß");
  EXPECT_EQ(gefaltet("a\xff\xc3"), "a\xff\xc3");
  EXPECT_EQ(gefaltet("[10:00] 🙂 𝄞"), "[10:00] 🙂 𝄞");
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
  EXPECT_EQ(log_wiederfinden(zeilen, alle, "[3] a", 2), 2u);
  EXPECT_EQ(log_wiederfinden(zeilen, nur_a, "[3] a", 2), 1u);
  // A line that the filter hides gives way to the next shown one.
  EXPECT_EQ(log_wiederfinden(zeilen, nur_a, "[4] b", 3), 2u);
  EXPECT_EQ(log_wiederfinden(zeilen, nur_a, "[9] b", 9), nur_a.eintraege.size());

  // After the oldest lines were dropped, of two equal lines the nearer one counts.
  const std::vector<std::string> doppelt = {"x", "[1] gleich", "y", "[1] gleich", "z"};
  const LogAuswahl d = log_auswahl(doppelt, LogFilter());
  EXPECT_EQ(log_wiederfinden(doppelt, d, "[1] gleich", 4), 3u);
  EXPECT_EQ(log_wiederfinden(doppelt, d, "[1] gleich", 0), 1u);
}

TEST(LogFilterTest, ModellLiefertDieZeilenEinzeln) {
  const SchwarmModell m =
      schwarm_modell(Json::parse(R"({"log": [{"ts": "10:00", "text": "a"}, 5, {"text": "b\nc"}]})"));
  EXPECT_EQ(m.log_zeilen, (std::vector<std::string>{"[10:00] a", "[] b\nc"}));
  EXPECT_EQ(m.log, log_auswahl(m.log_zeilen, LogFilter()).text);
}

}  // namespace
}  // namespace tandrel
