/*
 * Checks the history from a run's JSON document through the stored record and the SQLite file to
 * the list, the status line and the substitute view. Documents are turned into records with a
 * typed key, records are saved and searched in a temporary store, and the rows that come back are
 * turned into display texts. The key ties these steps together: it decides whether a run seen
 * again updates its row, whether a run without a verdict is the running one, and what number a row
 * shows. The fixture holds the process's time zone at UTC during a test, because start times are
 * shown in local time.
 */
#include "views/verlauf_modell.hpp"

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>

#include "history/verlauf_speicher.hpp"
#include "support/temp_home.hpp"
#include "support/umgebung.hpp"
#include "ui/aussehen.hpp"
#include "views/lauf_nummer.hpp"
#include "views/verlauf_aufnahme.hpp"

namespace tandrel {
namespace {

// Local time as UTC, for the whole test program's runs of these tests.
class VerlaufModellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The text is copied before TZ is overwritten, since the pointer from getenv may not outlive
    // the change. An empty optional records that TZ was unset, which TearDown restores by removing
    // it.
    if (const char* tz = std::getenv("TZ")) alte_zone_ = tz;
    test::umgebung_setzen("TZ", "UTC");
    // The C library keeps the zone it has read; tzset makes it take up the new TZ before a test
    // formats a time.
    tzset();
  }
  void TearDown() override {
    if (alte_zone_) {
      test::umgebung_setzen("TZ", alte_zone_->c_str());
    } else {
      test::umgebung_entfernen("TZ");
    }
    tzset();
  }
  std::optional<std::string> alte_zone_;
};

VerlaufZeile zeile(std::optional<std::string> urteil, std::string ausschnitt = {}) {
  VerlaufZeile z;
  z.id = 7;
  // A number without a type prefix is shown as it stands, "Lauf 12"; tests that depend on the
  // typed key set their own.
  z.lauf = "12";
  z.beginn = 1797408000;  // 2026-12-16 08:00 UTC
  // The line break is there on purpose: a row is one line, so the model must turn it into a space.
  z.mission = "Schreibe\neine Anleitung";
  z.urteil = std::move(urteil);
  z.dauer_s = 15.66;
  z.macher = 4;
  z.ausschnitt = std::move(ausschnitt);
  return z;
}

TEST_F(VerlaufModellTest, ZeileMitZeitUrteilDauerUndAusschnitt) {
  const std::string an(1, AUSSCHNITT_AN), aus(1, AUSSCHNITT_AUS);
  // The two marker characters enclose the hit inside the excerpt. The model must drop them and
  // return the pieces between them with a flag, so "Sicherung" comes back alone with true.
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
  // One character past the limit: limit - 1 characters stay and the ellipsis takes the last place,
  // so the shown text never grows beyond the limit.
  lang.mission += "b";
  EXPECT_EQ(verlauf_liste({lang}, "").zeilen[0].mission, std::string(VERLAUF_LISTE_MISSION_ZEICHEN - 1, 'a') + "…");
}

// A run without a verdict is running only while it is the run the service
// names now as running, on the same service; any other one was left.
TEST_F(VerlaufModellTest, OhneUrteilLaeuftNurDerLaufendeLaufDesDienstes) {
  // The running run is named by service and typed key together. "z:12" is the number 12, while
  // "t:12" would be the text "12".
  const VerlaufLaufend jetzt{"https://a", "z:12"};
  struct Fall {
    const char* wie;
    std::optional<std::string> urteil;
    const char* dienst;
    std::optional<VerlaufLaufend> laufend;
    const char* zeigt;
    const char* farbe;
  };
  // Service and key must both match for "läuft"; one difference is enough for the dash. A verdict
  // takes precedence over the running state, and an unknown one gives the dash even on the running
  // run.
  const Fall faelle[] = {
      {"the current run", std::nullopt, "https://a", jetzt, "läuft", TEAL},
      {"no run is running", std::nullopt, "https://a", std::nullopt, "—", DIM},
      {"another run is", std::nullopt, "https://a", VerlaufLaufend{"https://a", "z:13"}, "—", DIM},
      {"the same number on another service", std::nullopt, "https://b", jetzt, "—", DIM},
      {"the same number as a text", std::nullopt, "https://a", VerlaufLaufend{"https://a", "t:12"}, "—", DIM},
      {"the current run with its verdict", "GO", "https://a", jetzt, "GO", SIGNAL},
      {"a verdict of no known kind", "VIELLEICHT", "https://a", jetzt, "—", DIM},
  };
  for (const Fall& f : faelle) {
    VerlaufZeile z = zeile(f.urteil);
    z.dienst = f.dienst;
    // Replaces the helper's plain "12", because the running run is compared by its typed key.
    z.lauf = "z:12";
    const VerlaufListenModell m = verlauf_liste({z}, "", "", f.laufend);
    ASSERT_EQ(m.zeilen.size(), 1u) << f.wie;
    EXPECT_EQ(m.zeilen[0].urteil, f.zeigt) << f.wie;
    EXPECT_EQ(m.zeilen[0].urteil_farbe, f.farbe) << f.wie;
  }
}

// A search says how many runs matched: all the history counted, and how many
// the list holds when it holds fewer; without a count, what the list holds.
TEST_F(VerlaufModellTest, SucheSagtWievieleLaeufeTrafen) {
  struct Fall {
    const char* suche;
    std::size_t zeilen;
    std::optional<std::int64_t> gefunden;
    const char* fehler;
    const char* sagt;
  };
  // The count falls back to the rows held when none is given: two rows without a count say "2
  // Treffer". With 1234 found and 200 rows, both numbers appear. A search of blanks is no search,
  // and a failed one claims no hits, not even zero.
  const Fall faelle[] = {
      {"", 3, 3, "", ""},
      {"   ", 3, std::nullopt, "", ""},
      {"brücke", 1, 1, "", "1 Treffer"},
      {"brücke", 3, 3, "", "3 Treffer"},
      {"brücke", 0, 0, "", "0 Treffer"},
      {"brücke", 2, std::nullopt, "", "2 Treffer"},
      {"brücke", 200, 1234, "", "1234 Treffer · 200 gezeigt"},
      {"brücke", 0, std::nullopt, "disk I/O error", ""},
  };
  for (const Fall& f : faelle) {
    const std::vector<VerlaufZeile> zeilen(f.zeilen, zeile("GO"));
    EXPECT_EQ(verlauf_liste(zeilen, f.suche, f.fehler, std::nullopt, f.gefunden).treffer, f.sagt)
        << "\"" << f.suche << "\" " << f.zeilen;
  }
}

TEST_F(VerlaufModellTest, LeereListeSagtWarum) {
  EXPECT_EQ(verlauf_liste({}, "  ").leer,
            "Noch keine Läufe gesehen: jeder Lauf, den die Konsole zeigt, kommt hierher.");
  EXPECT_EQ(verlauf_liste({}, "Wärmepumpe").leer, "Kein Lauf enthält „Wärmepumpe“.");
}

TEST_F(VerlaufModellTest, UnlesbarerVerlaufIstKeinLeererOderErfolgloseSuche) {
  for (const char* suche : {"", "alt101"}) {
    // A row is passed along with the error to show that the error wins: the list stays empty, and
    // the reason replaces both the text for an empty history and the one for a search without
    // hits.
    const VerlaufListenModell m = verlauf_liste({zeile("GO")}, suche, "disk I/O error");
    EXPECT_TRUE(m.zeilen.empty()) << suche;
    EXPECT_TRUE(m.fehler);
    EXPECT_EQ(m.leer, "Verlauf nicht lesbar: disk I/O error") << suche;
  }
  EXPECT_FALSE(verlauf_liste({}, "").fehler);
}

TEST_F(VerlaufModellTest, ErsatzdokumentAusDenGespeichertenTexten) {
  VerlaufLauf t;
  t.lauf = "12";
  t.mission = "Baue eine Brücke";
  t.macher_texte = "eins\n\nzwei\n\ndrei";
  t.macher = 3;
  t.synthese = "Gut.\nURTEIL: GO";
  t.dauer_s = 15.5;
  struct Fall {
    std::string strateg;
    std::string gezeigt;
  };
  // The stored strategist may be plain text, a whole JSON object or an object cut off in the
  // middle. Only the whole object yields a model name; the cut one does not parse and is shown
  // unchanged behind the dash.
  for (const Fall& f : {Fall{"Plan A", "STRATEG (—):  Plan A"},
                        Fall{R"({"city":"kimi","text":"Plan B"})", "STRATEG (kimi):  Plan B"},
                        Fall{R"({"city":"kimi","text":"abgeschnitt)", R"(STRATEG (—):  {"city":"kimi","text":"abgeschnitt)"}}) {
    t.strateg = f.strateg;
    // The makers' texts are stored joined, so they cannot be split back into three cards. The
    // count is passed separately, and the single card says that it holds all 3.
    const SchwarmModell m = verlauf_ersatzmodell(verlauf_ersatzdokument(t), t.macher);
    EXPECT_EQ(m.strateg, f.gezeigt);
    EXPECT_EQ(m.mission, "MISSION:  Baue eine Brücke");
    ASSERT_EQ(m.karten.size(), 1u);
    EXPECT_EQ(m.karten[0].city_zeile, "alle 3 Macher nacheinander");
    EXPECT_EQ(m.karten[0].text, t.macher_texte);
    EXPECT_EQ(m.urteil, "GO");
    EXPECT_EQ(m.status_text, "● nur Texte gespeichert · Lauf 12");
    ASSERT_TRUE(m.timing);
    EXPECT_NE(m.timing->find("gesamt 15.5s"), std::string::npos) << *m.timing;
  }
  // Without makers the count is 0, yet one card with dashes remains, which is why at(0) below
  // finds an entry.
  t.macher = 0;
  t.macher_texte.clear();
  const SchwarmModell ohne = verlauf_ersatzmodell(verlauf_ersatzdokument(t), t.macher);
  EXPECT_EQ(ohne.macher_anzahl, 0u);
  EXPECT_EQ(ohne.karten.at(0).city_zeile, "—  ·  —");
}

TEST_F(VerlaufModellTest, StandZeile) {
  EXPECT_EQ(verlauf_stand_text({0, 0}), "0 Läufe gespeichert · 0,0 MB");
  // 3 << 20 is 3145728 bytes and 524288000 is 500 * 1048576, so a MB here is 1048576 bytes.
  EXPECT_EQ(verlauf_stand_text({1, 3 << 20}), "1 Lauf gespeichert · 3,0 MB");
  EXPECT_EQ(verlauf_stand_text({20000, 524288000}), "20000 Läufe gespeichert · 500,0 MB");
}

TEST_F(VerlaufModellTest, AufnahmeNimmtDieGanzenTexteUndDasUrteil) {
  // The maker without a text leaves no gap in the joined texts but is counted, giving 3. The
  // verdict is read from the synthesis text whatever its case and kept in capitals.
  const Json d = Json::parse(R"({"lauf": 12, "mission": "M", "strateg": "S",
    "macher": [{"text": "eins"}, {"city": "x"}, {"text": "zwei"}],
    "synthese": {"text": "Gut.\nurteil: nachbessern"}, "timing": {"total_s": 15.5}})");
  const VerlaufLauf l = verlauf_lauf(d, "https://dienst", "sig", 99);
  EXPECT_EQ(l.lauf, "z:12");
  EXPECT_EQ(l.dienst, "https://dienst");
  EXPECT_EQ(l.signatur, "sig");
  EXPECT_EQ(l.mission, "M");
  EXPECT_EQ(l.strateg, "S");
  EXPECT_EQ(l.macher_texte, "eins\n\nzwei");
  EXPECT_EQ(l.macher, 3);
  EXPECT_EQ(l.urteil, "NACHBESSERN");
  EXPECT_EQ(l.dauer_s, 15.5);
  EXPECT_EQ(l.zeit, 99);
  // Compared as parsed values, so the spacing of the stored text does not matter.
  EXPECT_EQ(Json::parse(l.dokument), d);
}

// The key is the whole number with its type; only the row cuts it.
TEST_F(VerlaufModellTest, SchluesselIstDieGanzeNummerMitIhremTyp) {
  // The two long numbers differ only in their last character, at place 5001. Their keys must
  // differ and still stay within 400 bytes, so simply cutting the number would fail here.
  const std::string lang(5000, 'n');
  struct Fall {
    Json a, b;
    std::string zeigt;  // how a row shows a
  };
  // A row shows the first 12 characters without the type: "lauf-2026-12-17-0001" becomes
  // "lauf-2026-12". Both runs of such a pair look alike in the list, and their keys alone keep
  // them apart.
  const Fall faelle[] = {
      {"lauf-2026-12-17-0001", "lauf-2026-12-17-0002", "Lauf lauf-2026-12"},
      {1734470000001, 1734470000002, "Lauf 173447000000"},
      {7, "7", "Lauf 7"},
      {2.5, "2.5", "Lauf 2.5"},
      {lang + "a", lang + "b", "Lauf nnnnnnnnnnnn"},
      {std::string("a\0b", 3), "a b", "Lauf a b"},
  };
  for (const Fall& f : faelle) {
    // Service, signature and time are the same for both, so any difference in the key comes from
    // the number.
    const VerlaufLauf a = verlauf_lauf(Json{{"lauf", f.a}}, "d", "s", 1);
    const VerlaufLauf b = verlauf_lauf(Json{{"lauf", f.b}}, "d", "s", 1);
    EXPECT_NE(a.lauf, b.lauf) << f.a;
    EXPECT_LE(a.lauf.size(), 400u) << f.a;
    EXPECT_EQ(a.lauf.find('\0'), std::string::npos) << f.a;
    VerlaufZeile z = zeile("GO");
    z.lauf = a.lauf;
    EXPECT_EQ(verlauf_liste({z}, "").zeilen.at(0).lauf, f.zeigt) << f.a;
  }
}

// Only the strategist's text is stored and indexed, as a maker's is: its
// model's name and the object around it are found by no search.
TEST_F(VerlaufModellTest, StrategMitSeinemText) {
  const Json d = Json::parse(R"({"lauf": 1, "strateg": {"city": "st", "text": "Plan klein"}})");
  const VerlaufLauf l = verlauf_lauf(d, "https://dienst", "sig", 99);
  EXPECT_EQ(l.strateg, "Plan klein");

  test::TempHome home;
  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(home.pfad() / "verlauf.sqlite3");
  ASSERT_TRUE(oeffnung.speicher) << oeffnung.fehler;
  // An empty string means the save succeeded; otherwise it carries the error text.
  ASSERT_EQ(oeffnung.speicher->speichern(l), "");
  EXPECT_TRUE(oeffnung.speicher->suchen("city", 10).empty());
  EXPECT_TRUE(oeffnung.speicher->suchen("st", 10).empty());
  const std::vector<VerlaufZeile> treffer = oeffnung.speicher->suchen("klein", 10);
  ASSERT_EQ(treffer.size(), 1u);
  EXPECT_EQ(treffer[0].ausschnitt.find('{'), std::string::npos) << treffer[0].ausschnitt;
}

// A file of the first schema kept each run under its number cut for display
// and its strategist as JSON text. Opened again, each row gets the key its
// document gives: a run seen again updates its row, a run whose number only
// shared the cut becomes a row of its own, and the strategist is searched by
// its text.
TEST_F(VerlaufModellTest, AlteDateiBekommtDieGanzenSchluessel) {
  test::TempHome home;
  const auto datei = home.pfad() / "verlauf.sqlite3";
  const Json eins = Json::parse(R"({"lauf": "lauf-2026-12-17-0001", "mission": "Erste",
    "strateg": {"city": "st", "text": "Plan eins"}})");
  const Json sieben = Json::parse(R"({"lauf": 7, "mission": "Sieben", "strateg": {"city": "st", "text": "Plan sieben"}})");
  {
    // The inner block ends this opening's lifetime before the file is changed directly through
    // SQLite below.
    VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei);
    ASSERT_TRUE(oeffnung.speicher) << oeffnung.fehler;
    // The rows as the first schema wrote them.
    const auto alt = [](const Json& d, const std::string& nummer, std::int64_t zeit) {
      // Starts from today's record and puts back the two old fields. The document stays complete,
      // and the full key can be derived from it later.
      VerlaufLauf l = verlauf_lauf(d, "https://dienst", "alt", zeit);
      l.lauf = nummer;
      if (d.contains("strateg")) l.strateg = json_schreiben(d["strateg"]);
      return l;
    };
    ASSERT_EQ(oeffnung.speicher->speichern(alt(eins, "lauf-2026-12", 100)), "");
    ASSERT_EQ(oeffnung.speicher->speichern(alt(sieben, "7", 200)), "");
    // A document too large was kept without it: its row keeps its number.
    VerlaufLauf ohne = alt(Json{{"lauf", "groß-123"}, {"mission", "Groß"}}, "groß-123", 300);
    ohne.dokument.clear();
    ASSERT_EQ(oeffnung.speicher->speichern(ohne), "");
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(datei.string().c_str(), &db), SQLITE_OK);
  // Sets the version number in the file back to 1 so that the next opening takes the rows for old
  // ones and converts them.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);

  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei);
  ASSERT_TRUE(oeffnung.speicher) << oeffnung.fehler;
  EXPECT_FALSE(oeffnung.beiseite);
  VerlaufSpeicher& s = *oeffnung.speicher;
  // Joins the shown number with the mission, because two runs with the same cut number could not
  // be told apart by the number alone.
  const auto nummern = [&] {
    std::vector<std::string> aus;
    for (const VerlaufZeilenModell& r : verlauf_liste(s.neueste(10), "").zeilen) aus.push_back(r.lauf + " " + r.mission);
    return aus;
  };
  // Newest first by the times 300, 200 and 100. The row without a document is still there under
  // its old number.
  EXPECT_EQ(nummern(), (std::vector<std::string>{"Lauf groß-123 Groß", "Lauf 7 Sieben", "Lauf lauf-2026-12 Erste"}));
  EXPECT_TRUE(s.suchen("city", 10).empty());
  EXPECT_EQ(s.suchen("eins", 10).size(), 1u);

  // The same number as the converted first row, so this save must update it. It stays last in the
  // list: its start remains 100 although it was seen again at 400.
  Json wieder = eins;
  wieder["mission"] = "Erste, weiter";
  ASSERT_EQ(s.speichern(verlauf_lauf(wieder, "https://dienst", "neu", 400)), "");
  // Shares the first 12 characters with the first run but has another key, so it gets its own row.
  // The text "7" below does the same beside the number 7.
  ASSERT_EQ(s.speichern(verlauf_lauf(Json{{"lauf", "lauf-2026-12-17-0002"}, {"mission", "Zweite"}}, "https://dienst", "s", 500)), "");
  ASSERT_EQ(s.speichern(verlauf_lauf(Json{{"lauf", "7"}, {"mission", "Text sieben"}}, "https://dienst", "s", 600)), "");
  EXPECT_EQ(nummern(), (std::vector<std::string>{"Lauf 7 Text sieben", "Lauf lauf-2026-12 Zweite", "Lauf groß-123 Groß",
                                                 "Lauf 7 Sieben", "Lauf lauf-2026-12 Erste, weiter"}));
  // Three converted rows and two new ones; the update of the first run adds none.
  EXPECT_EQ(s.stand().laeufe, 5);

  // The bytes the bounds count still add up to the rows' sizes.
  ASSERT_EQ(sqlite3_open(datei.string().c_str(), &db), SQLITE_OK);
  sqlite3_stmt* abfrage = nullptr;
  // The first column compares the kept total with the sum over the rows, the second counts rows
  // whose size is wrong. The casts to BLOB make length count bytes instead of characters: "groß"
  // has 4 characters but 5 bytes in UTF-8.
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "SELECT (SELECT bytes FROM summe) = (SELECT sum(groesse) FROM laeufe), "
                               "(SELECT count(*) FROM laeufe WHERE groesse <> length(CAST(mission AS BLOB)) + "
                               "length(CAST(strateg AS BLOB)) + length(CAST(macher_texte AS BLOB)) + "
                               "length(CAST(synthese AS BLOB)) + length(CAST(dokument AS BLOB)))",
                               -1, &abfrage, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(abfrage), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(abfrage, 0), 1);
  EXPECT_EQ(sqlite3_column_int(abfrage, 1), 0);
  // The statement must be finalized first, since sqlite3_close refuses to close a connection that
  // still has one.
  sqlite3_finalize(abfrage);
  sqlite3_close(db);
}

TEST_F(VerlaufModellTest, OhneLaufnummerKeinLauf) {
  // Missing, null, empty, an array as the number, and a document that is no object: none gives a
  // key, and none may throw.
  for (const char* text : {R"({})", R"({"lauf": null})", R"({"lauf": ""})", R"({"lauf": [1]})", R"([1])"}) {
    EXPECT_EQ(lauf_schluessel(Json::parse(text)), std::nullopt) << text;
  }
  EXPECT_EQ(lauf_schluessel(Json::parse(R"({"lauf": "7"})")), "t:7");
}

}  // namespace
}  // namespace tandrel
