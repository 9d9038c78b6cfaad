/*
 * Checks how stored runs become the texts and colours of a history list, and how a run's JSON
 * document becomes the record to be stored. The list tests build their rows with one shared helper
 * and compare finished strings, so wording, rounding and shortening are all fixed here. The
 * recording tests parse small documents and check the fields taken from them. The fixture holds
 * the process's time zone at UTC during a test, because start times are shown in local time.
 */
#include "views/verlauf_model.hpp"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "gemeinsam/theme.hpp"
#include "views/verlauf_aufnahme.hpp"

namespace tandrel {
namespace {

// Local time as UTC, for the whole test program's runs of these tests.
class VerlaufModellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because setenv may invalidate the text getenv points to. If TZ was
    // unset the optional stays empty, and TearDown then removes the variable instead of writing
    // one.
    if (const char* tz = std::getenv("TZ")) alte_zone_ = tz;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    if (alte_zone_) {
      setenv("TZ", alte_zone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> alte_zone_;
};

VerlaufZeile zeile(std::optional<std::string> urteil, std::string ausschnitt = {}) {
  VerlaufZeile z;
  z.id = 7;
  z.lauf = "12";
  z.beginn = 1797408000;  // 2026-12-16 08:00 UTC
  z.mission = "Schreibe\neine Anleitung";
  z.urteil = std::move(urteil);
  // Rounded to one decimal, not cut: 15.66 is shown as 15.7 s.
  z.dauer_s = 15.66;
  z.macher = 4;
  z.ausschnitt = std::move(ausschnitt);
  return z;
}

TEST_F(VerlaufModellTest, ZeileMitZeitUrteilDauerUndAusschnitt) {
  const std::string an(1, AUSSCHNITT_AN), aus(1, AUSSCHNITT_AUS);
  const VerlaufListenModell m =
      verlauf_liste({zeile("GO", "… die " + an + "Sicherung" + aus + " läuft\tnachts …"), zeile("NACHBESSERN"),
                     zeile(std::nullopt)},
                    "sicher");
  ASSERT_EQ(m.zeilen.size(), 3u);
  const VerlaufZeilenModell& r = m.zeilen[0];
  EXPECT_EQ(r.zeit, "16.12.2026 08:00");
  EXPECT_EQ(r.lauf, "Lauf 12");
  EXPECT_EQ(r.mission, "Schreibe eine Anleitung");
  EXPECT_EQ(r.dauer, "15.7 s");
  EXPECT_EQ(r.macher, "4 Macher");
  EXPECT_EQ(r.urteil, "GO");
  EXPECT_EQ(r.urteil_farbe, SIGNAL);
  const std::vector<std::pair<std::string, bool>> teile = {{"… die ", false}, {"Sicherung", true}, {" läuft nachts …", false}};
  EXPECT_EQ(r.ausschnitt, teile);
  EXPECT_EQ(m.zeilen[1].urteil_farbe, ALARM);
  EXPECT_EQ(m.zeilen[2].urteil, "—");
  EXPECT_EQ(m.zeilen[2].urteil_farbe, DIM);
  EXPECT_TRUE(m.zeilen[1].ausschnitt.empty());

  VerlaufZeile lang = zeile("GO");
  lang.mission = std::string(VERLAUF_LISTE_MISSION_ZEICHEN, 'a');
  EXPECT_EQ(verlauf_liste({lang}, "").zeilen[0].mission, lang.mission) << "fits whole";
  // One character over the limit: the row keeps limit - 1 characters and adds the ellipsis, so the
  // result is again as long as the limit.
  lang.mission += "b";
  EXPECT_EQ(verlauf_liste({lang}, "").zeilen[0].mission, std::string(VERLAUF_LISTE_MISSION_ZEICHEN - 1, 'a') + "…");
}

TEST_F(VerlaufModellTest, LeereListeSagtWarum) {
  EXPECT_EQ(verlauf_liste({}, "  ").leer,
            "Noch keine Läufe gesehen: jeder Lauf, den die Konsole zeigt, kommt hierher.");
  EXPECT_EQ(verlauf_liste({}, "Wärmepumpe").leer, "Kein Lauf enthält „Wärmepumpe“.");
}

TEST_F(VerlaufModellTest, StandZeile) {
  EXPECT_EQ(verlauf_stand_text({0, 0}), "0 Läufe gespeichert · 0,0 MB");
  // 3 << 20 is 3145728 bytes, which gives 3,0 only if a MB is 1048576 bytes; with 1000000 it would
  // be 3,1.
  EXPECT_EQ(verlauf_stand_text({1, 3 << 20}), "1 Lauf gespeichert · 3,0 MB");
  EXPECT_EQ(verlauf_stand_text({20000, 524288000}), "20000 Läufe gespeichert · 500,0 MB");
}

TEST_F(VerlaufModellTest, AufnahmeNimmtDieGanzenTexteUndDasUrteil) {
  // The second maker has no text: it leaves no gap in the joined texts but still counts, so macher
  // is 3.
  const Json d = Json::parse(R"({"lauf": 12, "mission": "M", "strateg": "S",
    "macher": [{"text": "eins"}, {"city": "x"}, {"text": "zwei"}],
    "synthese": {"text": "Gut.\nurteil: nachbessern"}, "timing": {"total_s": 15.5}})");
  const VerlaufLauf l = verlauf_lauf(d, "https://dienst", "sig", 99);
  EXPECT_EQ(l.lauf, "12");
  EXPECT_EQ(l.dienst, "https://dienst");
  EXPECT_EQ(l.signatur, "sig");
  EXPECT_EQ(l.mission, "M");
  EXPECT_EQ(l.strateg, "S");
  EXPECT_EQ(l.macher_texte, "eins\n\nzwei");
  EXPECT_EQ(l.macher, 3);
  EXPECT_EQ(l.urteil, "NACHBESSERN");
  EXPECT_EQ(l.dauer_s, 15.5);
  EXPECT_EQ(l.zeit, 99);
  EXPECT_EQ(Json::parse(l.dokument), d);
}

TEST_F(VerlaufModellTest, OhneLaufnummerKeinLauf) {
  for (const char* text : {R"({})", R"({"lauf": null})", R"({"lauf": ""})", R"({"lauf": [1]})", R"([1])"}) {
    EXPECT_EQ(verlauf_schluessel(Json::parse(text)), std::nullopt) << text;
  }
  EXPECT_EQ(verlauf_schluessel(Json::parse(R"({"lauf": "7"})")), "7");
}

}  // namespace
}  // namespace tandrel
