#include "history/verlauf_speicher.hpp"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <regex>

#include "support/dateien.hpp"
#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;

VerlaufLauf verlauf_lauf(const std::string& nummer, const std::string& signatur, std::int64_t zeit,
                         const std::string& mission = "Mission") {
  VerlaufLauf lauf;
  lauf.dienst = "https://schwarm.example";
  lauf.lauf = nummer;
  lauf.signatur = signatur;
  lauf.zeit = zeit;
  lauf.mission = mission;
  lauf.strateg = "Der Strateg plant";
  lauf.macher_texte = "Macher eins baut. Macher zwei prüft.";
  lauf.synthese = "Zusammenfassung";
  lauf.macher = 2;
  lauf.dokument = R"({"lauf":)" + nummer + "}";
  return lauf;
}

class VerlaufSpeicherTest : public ::testing::Test {
 protected:
  fs::path datei() const { return home_.pfad() / "daten" / "tandrel-client" / "verlauf.sqlite3"; }

  std::unique_ptr<VerlaufSpeicher> oeffnen() {
    VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei());
    EXPECT_TRUE(oeffnung.speicher) << oeffnung.fehler;
    EXPECT_FALSE(oeffnung.beiseite);
    return std::move(oeffnung.speicher);
  }

  TempHome home_;
};

std::vector<std::string> laeufe_von(const std::vector<VerlaufZeile>& zeilen) {
  std::vector<std::string> laeufe;
  for (const auto& z : zeilen) laeufe.push_back(z.lauf);
  return laeufe;
}

using Laeufe = std::vector<std::string>;

TEST_F(VerlaufSpeicherTest, AufzeichnenAktualisierenUndUnveraendertLassen) {
  auto speicher = oeffnen();
  ASSERT_TRUE(speicher);
  EXPECT_TRUE(speicher->neueste(10).empty());

  ASSERT_EQ(speicher->speichern(verlauf_lauf("7", "s1", 1000, "Erste Mission")), "");
  auto zeilen = speicher->neueste(10);
  ASSERT_EQ(zeilen.size(), 1u);
  EXPECT_EQ(zeilen[0].dienst, "https://schwarm.example");
  EXPECT_EQ(zeilen[0].lauf, "7");
  EXPECT_EQ(zeilen[0].beginn, 1000);
  EXPECT_EQ(zeilen[0].mission, "Erste Mission");
  EXPECT_EQ(zeilen[0].macher, 2);
  EXPECT_FALSE(zeilen[0].urteil);
  EXPECT_FALSE(zeilen[0].dauer_s);
  EXPECT_EQ(zeilen[0].ausschnitt, "");
  const std::int64_t id = zeilen[0].id;
  EXPECT_EQ(speicher->dokument(id), R"({"lauf":7})");

  // The same signature changes nothing, whatever else differs.
  auto gleich = verlauf_lauf("7", "s1", 2000, "Anders");
  gleich.dokument = "{}";
  ASSERT_EQ(speicher->speichern(gleich), "");
  zeilen = speicher->neueste(10);
  ASSERT_EQ(zeilen.size(), 1u);
  EXPECT_EQ(zeilen[0].mission, "Erste Mission");
  EXPECT_EQ(speicher->dokument(id), R"({"lauf":7})");

  // A new state updates the row and its index entry; beginn stays the first sighting.
  auto fertig = verlauf_lauf("7", "s2", 3000, "Neue Mission");
  fertig.urteil = "GO";
  fertig.dauer_s = 12.5;
  fertig.dokument = R"({"fertig":true})";
  ASSERT_EQ(speicher->speichern(fertig), "");
  zeilen = speicher->neueste(10);
  ASSERT_EQ(zeilen.size(), 1u);
  EXPECT_EQ(zeilen[0].id, id);
  EXPECT_EQ(zeilen[0].beginn, 1000);
  EXPECT_EQ(zeilen[0].mission, "Neue Mission");
  EXPECT_EQ(zeilen[0].urteil, "GO");
  EXPECT_EQ(zeilen[0].dauer_s, 12.5);
  EXPECT_EQ(speicher->dokument(id), R"({"fertig":true})");
  EXPECT_TRUE(speicher->suchen("Erste", 10).empty()) << "the old text left the index";
  EXPECT_EQ(speicher->suchen("Neue", 10).size(), 1u);

  // A new run is a second row, newest first; another service's run of the same number a third.
  ASSERT_EQ(speicher->speichern(verlauf_lauf("8", "s1", 4000)), "");
  auto fremd = verlauf_lauf("8", "s1", 3500);
  fremd.dienst = "https://anderer.example";
  ASSERT_EQ(speicher->speichern(fremd), "");
  EXPECT_EQ(laeufe_von(speicher->neueste(10)), (Laeufe{"8", "8", "7"}));
  EXPECT_EQ(speicher->neueste(10)[1].dienst, "https://anderer.example");
  EXPECT_EQ(laeufe_von(speicher->neueste(1)), Laeufe{"8"});
  EXPECT_EQ(speicher->stand().laeufe, 3);
  EXPECT_GT(speicher->stand().bytes, 0);
  EXPECT_EQ(speicher->dokument(id + 100), std::nullopt);

  // Another connection sees the same.
  speicher.reset();
  auto wieder = oeffnen();
  ASSERT_TRUE(wieder);
  EXPECT_EQ(laeufe_von(wieder->neueste(10)), (Laeufe{"8", "8", "7"}));
}

TEST_F(VerlaufSpeicherTest, SucheUeberAlleTexteMitAusschnitt) {
  auto speicher = oeffnen();
  ASSERT_TRUE(speicher);
  auto a = verlauf_lauf("1", "s", 100, "Eine Brücke für die Straße planen");
  a.macher_texte = "Zuerst liest er alle Pläne der Stadt, dann die Gutachten der Ämter und die Normen. "
                   "Der Macher berechnet die Tragfähigkeit des Stahlträgers und prüft die Fundamente gründlich.";
  auto b = verlauf_lauf("2", "s", 200, "Einen Tunnel bauen");
  b.synthese = "ÜBERPRÜFUNG abgeschlossen, Tunnel Tunnel Tunnel";
  // The marks of a snippet never come from a stored text.
  auto c = verlauf_lauf("3", "s", 300, "Marken\x02im\x03Text");
  ASSERT_EQ(speicher->speichern(a), "");
  ASSERT_EQ(speicher->speichern(b), "");
  ASSERT_EQ(speicher->speichern(c), "");

  struct Fall {
    const char* eingabe;
    Laeufe erwartet;
  };
  const Fall faelle[] = {
      {"Tragfähigkeit", {"1"}},           // a maker's text
      {"tragfahigkeit", {"1"}},           // without umlaut, lower case
      {"TRAGFÄHIGKEIT", {"1"}},           // upper case umlaut
      {"fur strasse", {}},                // ß is no ss
      {"fur straße", {"1"}},              // "für" found as "fur"
      {"überprüfung", {"2"}},             // the synthesis, case folded
      {"Stahltr", {"1"}},                 // the last word as a prefix
      {"Stahltr Brücke", {}},             // but only the last one
      {"Macher", {"1", "2", "3"}},        // every run's makers
      {"tunnel", {"2"}},
      {"im", {"3"}},
      {"nirgends", {}},
  };
  for (const Fall& f : faelle) {
    auto gefunden = laeufe_von(speicher->suchen(f.eingabe, 10));
    std::sort(gefunden.begin(), gefunden.end());
    EXPECT_EQ(gefunden, f.erwartet) << f.eingabe;
    EXPECT_EQ(speicher->treffer_zahl(f.eingabe), static_cast<std::int64_t>(f.erwartet.size())) << f.eingabe;
  }

  const auto treffer = speicher->suchen("Stahl", 10);
  ASSERT_EQ(treffer.size(), 1u);
  EXPECT_EQ(treffer[0].mission, a.mission);
  // About twelve words around the match, cut with an ellipsis.
  const std::string& ausschnitt = treffer[0].ausschnitt;
  EXPECT_NE(ausschnitt.find("des \x02Stahlträgers\x03 und"), std::string::npos) << ausschnitt;
  EXPECT_NE(ausschnitt.find("…"), std::string::npos) << ausschnitt;
  EXPECT_LT(ausschnitt.size(), a.macher_texte.size()) << ausschnitt;

  const auto marken = speicher->suchen("im", 10);
  ASSERT_EQ(marken.size(), 1u);
  EXPECT_EQ(marken[0].mission, "Marken im Text");
  EXPECT_EQ(std::count(marken[0].ausschnitt.begin(), marken[0].ausschnitt.end(), AUSSCHNITT_AN), 1);
  EXPECT_EQ(std::count(marken[0].ausschnitt.begin(), marken[0].ausschnitt.end(), AUSSCHNITT_AUS), 1);

  // The run that holds the word more often ranks first.
  auto d = verlauf_lauf("4", "s", 50, "Tunnel");
  ASSERT_EQ(speicher->speichern(d), "");
  EXPECT_EQ(laeufe_von(speicher->suchen("Tunnel", 10)), (Laeufe{"2", "4"}));
  EXPECT_EQ(laeufe_von(speicher->suchen("Tunnel", 1)), Laeufe{"2"});
  // Only the newest matches are ranked: with room for one, the run stored
  // last is all there is.
  EXPECT_EQ(laeufe_von(speicher->suchen("Tunnel", 10, 1)), Laeufe{"4"});
  EXPECT_EQ(laeufe_von(speicher->suchen("Tunnel", 10, 2)), (Laeufe{"2", "4"}));
  // The count is of every match, beyond the page and the ranked window.
  EXPECT_EQ(speicher->treffer_zahl("Tunnel"), 2);

  // No words: the newest runs, without snippets.
  const auto ohne = speicher->suchen("  ", 2);
  EXPECT_EQ(laeufe_von(ohne), (Laeufe{"3", "2"}));
  EXPECT_EQ(ohne[0].ausschnitt, "");
  EXPECT_EQ(speicher->treffer_zahl("  "), 4) << "every run";
  EXPECT_EQ(speicher->treffer_zahl("\"*("), 4) << "every run";
  EXPECT_EQ(speicher->lesefehler(), "");
}

TEST_F(VerlaufSpeicherTest, FeindlicheEingabenSuchenWoertlich) {
  auto speicher = oeffnen();
  ASSERT_TRUE(speicher);
  ASSERT_EQ(speicher->speichern(verlauf_lauf("1", "s", 100,
                                             "Er schrieb NEAR(a b) und a OR b, dann -x ^x col:x AND \"zitat\" "
                                             "(klammer) zitat\xef\xbf\xbd Ende")),
            "");
  ASSERT_EQ(speicher->speichern(verlauf_lauf("2", "s", 200, "Sonst nichts")), "");

  std::string zweitausend;
  for (int i = 0; i < 2000; ++i) zweitausend += "a ";
  struct Fall {
    const char* name;
    std::string eingabe;
    Laeufe erwartet;  // sorted
  };
  const Laeufe alle = {"2", "1"};  // no word: the newest runs
  const Fall faelle[] = {
      {"quote", "\"", alle},
      {"two quotes", "\"\"", alle},
      {"star", "*", alle},
      {"parentheses", "( )", alle},
      {"near", "NEAR(a b)", {"1"}},
      {"or", "a OR b", {"1"}},
      {"or is no operator", "nirgends OR zitat", {}},
      {"and", "AND", {"1"}},
      {"not", "-x", {"1"}},
      {"caret", "^x", {"1"}},
      {"column filter", "col:x", {"1"}},
      {"column of the table", "mission:Sonst", {}},
      {"unbalanced quote", "\"zitat", {"1"}},
      {"unbalanced quotes", "zitat\" \"klammer", {"1"}},
      {"open parenthesis", "(klammer", {"1"}},
      {"invalid UTF-8", "zitat\xff", {"1"}},
      {"2000 words", zweitausend, {"1"}},
      {"NUL bytes", std::string("Ende\0zitat", 10), {"1"}},
      {"braces", "{mission strateg}: x", {}},
  };
  for (const Fall& f : faelle) {
    auto gefunden = laeufe_von(speicher->suchen(f.eingabe, 10));
    if (f.erwartet != alle) std::sort(gefunden.begin(), gefunden.end());
    EXPECT_EQ(gefunden, f.erwartet) << f.name;
  }
}

TEST_F(VerlaufSpeicherTest, VieleTrefferInEinemLaufOhneAusschnittStattMinuten) {
  // snippet() weighs every match against every other: over this text, with
  // case variants of one word, that would take minutes.
  auto speicher = oeffnen();
  ASSERT_TRUE(speicher);
  auto lauf = verlauf_lauf("1", "s", 100);
  for (int i = 0; i < 50'000; ++i) lauf.macher_texte += "wort ";
  ASSERT_EQ(speicher->speichern(lauf), "");
  ASSERT_EQ(speicher->speichern(verlauf_lauf("2", "s", 200, "Ein Wort")), "");
  auto zeilen = speicher->suchen("wort Wort WORT wOrt wört", 10);
  std::sort(zeilen.begin(), zeilen.end(), [](const auto& a, const auto& b) { return a.lauf < b.lauf; });
  ASSERT_EQ(laeufe_von(zeilen), (Laeufe{"1", "2"}));
  EXPECT_EQ(zeilen[0].ausschnitt, "");
  EXPECT_EQ(zeilen[1].ausschnitt, "Ein \x02Wort\x03");
}

TEST_F(VerlaufSpeicherTest, GrenzenLoeschenDieAeltestenMitIhremIndex) {
  auto speicher = oeffnen();
  ASSERT_TRUE(speicher);
  speicher->grenzen_setzen(3, 1'000'000);
  // Written out of order: the oldest by zeit go, not the first written.
  for (const auto& [nummer, zeit] : std::vector<std::pair<std::string, int>>{{"1", 50}, {"2", 10}, {"3", 40}, {"4", 30}}) {
    ASSERT_EQ(speicher->speichern(verlauf_lauf(nummer, "s", zeit, "Wort" + nummer)), "");
  }
  EXPECT_EQ(laeufe_von(speicher->neueste(10)), (Laeufe{"1", "3", "4"}));
  EXPECT_TRUE(speicher->suchen("Wort2", 10).empty());
  // A later state of an old run makes it the newest by zeit.
  ASSERT_EQ(speicher->speichern(verlauf_lauf("4", "t", 60, "Wort4")), "");
  ASSERT_EQ(speicher->speichern(verlauf_lauf("5", "s", 55, "Wort5")), "");
  EXPECT_EQ(laeufe_von(speicher->neueste(10)), (Laeufe{"5", "1", "4"}));
  EXPECT_EQ(speicher->stand().laeufe, 3);

  // Bytes: each run holds its texts and its document.
  const std::string text(1000, 'x');
  speicher->grenzen_setzen(100, 2500);
  for (int i = 10; i < 15; ++i) {
    ASSERT_EQ(speicher->speichern(verlauf_lauf(std::to_string(i), "s", 100 + i, text)), "");
  }
  EXPECT_EQ(laeufe_von(speicher->neueste(10)), (Laeufe{"14", "13"}));
  // A run larger than the bound alone stays: it is the newest.
  ASSERT_EQ(speicher->speichern(verlauf_lauf("20", "s", 200, std::string(5000, 'y'))), "");
  EXPECT_EQ(laeufe_von(speicher->neueste(10)), Laeufe{"20"});
  EXPECT_EQ(speicher->stand().laeufe, 1);
}

// A damaged counter in summe must not make the bounds delete good runs: it is
// checked against the table before anything goes, and recounted.
TEST_F(VerlaufSpeicherTest, BeschaedigterZaehlerLoeschtKeineLaeufe) {
  struct Fall {
    const char* name;
    const char* beschaedigen;
  };
  const Fall faelle[] = {
      {"too many runs", "UPDATE summe SET laeufe = 99999999"},
      {"too many bytes", "UPDATE summe SET bytes = 1 << 50"},
      {"negative", "UPDATE summe SET laeufe = -7, bytes = -1"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    fs::remove_all(datei().parent_path());
    auto speicher = oeffnen();
    ASSERT_TRUE(speicher);
    for (int i = 1; i <= 4; ++i) ASSERT_EQ(speicher->speichern(verlauf_lauf(std::to_string(i), "s", 10 * i)), "");
    const std::int64_t bytes = speicher->stand().bytes;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(datei().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, f.beschaedigen, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // A new state of the newest run, then a new run.
    ASSERT_EQ(speicher->speichern(verlauf_lauf("4", "t", 50)), "");
    ASSERT_EQ(speicher->speichern(verlauf_lauf("5", "s", 60)), "");
    EXPECT_EQ(laeufe_von(speicher->neueste(10)), (Laeufe{"5", "4", "3", "2", "1"}));
    EXPECT_EQ(speicher->stand().laeufe, 5);
    // Recounted, the bounds hold again.
    speicher->grenzen_setzen(3, 1'000'000);
    ASSERT_EQ(speicher->speichern(verlauf_lauf("6", "s", 70)), "");
    EXPECT_EQ(laeufe_von(speicher->neueste(10)), (Laeufe{"6", "5", "4"}));
    EXPECT_EQ(speicher->stand().laeufe, 3);
    EXPECT_GT(speicher->stand().bytes, 0);
    EXPECT_LT(speicher->stand().bytes, 10 * bytes);
  }
}

TEST_F(VerlaufSpeicherTest, UebergrosseTexteGekapptDokumentWeggelassen) {
  auto speicher = oeffnen();
  ASSERT_TRUE(speicher);
  auto lauf = verlauf_lauf("1", "s", 100);
  // Spaces cost the tokenizer nothing; the word behind the bound is cut off.
  lauf.mission = "anfang" + std::string(VERLAUF_MAX_TEXT_BYTES, ' ') + "ende";
  lauf.dokument = std::string(VERLAUF_MAX_TEXT_BYTES + 1, ' ');
  ASSERT_EQ(speicher->speichern(lauf), "");
  const auto zeilen = speicher->suchen("anfang", 10);
  ASSERT_EQ(zeilen.size(), 1u);
  EXPECT_EQ(zeilen[0].mission.size(), VERLAUF_MISSION_ZEICHEN);
  EXPECT_TRUE(speicher->suchen("ende", 10).empty());
  EXPECT_EQ(speicher->dokument(zeilen[0].id), "");
  // The texts stay for the detail view.
  const auto texte = speicher->texte(zeilen[0].id);
  ASSERT_TRUE(texte);
  EXPECT_EQ(texte->mission.rfind("anfang", 0), 0u);
  EXPECT_EQ(texte->strateg, "Der Strateg plant");
  EXPECT_EQ(texte->macher_texte, lauf.macher_texte);
  EXPECT_EQ(texte->synthese, "Zusammenfassung");
  EXPECT_EQ(texte->macher, 2);
  EXPECT_EQ(speicher->texte(zeilen[0].id + 1), std::nullopt);
  EXPECT_TRUE(speicher->lesefehler().empty());
  EXPECT_LT(speicher->stand().bytes, 3 * static_cast<std::int64_t>(VERLAUF_MAX_TEXT_BYTES));
}

TEST_F(VerlaufSpeicherTest, DateiUndOrdnerNurFuerDenBesitzer) {
  const mode_t alt = ::umask(0);
  fs::create_directories(datei().parent_path().parent_path());
  fs::permissions(datei().parent_path().parent_path(), fs::perms::owner_all | fs::perms::group_read |
                                                           fs::perms::group_exec | fs::perms::others_read |
                                                           fs::perms::others_exec);
  auto speicher = oeffnen();
  ::umask(alt);
  ASSERT_TRUE(speicher);
  ASSERT_EQ(speicher->speichern(verlauf_lauf("1", "s", 100)), "");
  const auto rechte = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  const auto nur_besitzer = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(rechte(datei().parent_path()), fs::perms::owner_all);
  EXPECT_EQ(rechte(datei().parent_path().parent_path()) & fs::perms::others_read, fs::perms::others_read)
      << "an existing folder is left as it is";
  EXPECT_EQ(rechte(datei()), nur_besitzer);
  for (const char* endung : {"-wal", "-shm"}) {
    const fs::path neben = datei().string() + endung;
    ASSERT_TRUE(fs::exists(neben)) << endung;
    EXPECT_EQ(rechte(neben), nur_besitzer) << endung;
  }

  // An existing wider file is taken back to owner-only.
  speicher.reset();
  fs::permissions(datei(), fs::perms::all);
  speicher = oeffnen();
  EXPECT_EQ(rechte(datei()), nur_besitzer);
}

TEST_F(VerlaufSpeicherTest, KaputteDateiWirdBeiseitegelegt) {
  datei_schreiben(datei(), std::string(8192, '\x5a'));
  datei_schreiben(datei().string() + "-wal", "alter Log");
  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei());
  ASSERT_TRUE(oeffnung.speicher) << oeffnung.fehler;
  ASSERT_TRUE(oeffnung.beiseite);
  EXPECT_EQ(oeffnung.beiseite->parent_path(), datei().parent_path());
  EXPECT_TRUE(std::regex_match(oeffnung.beiseite->filename().string(),
                               std::regex(R"(verlauf\.sqlite3\.kaputt-\d{8}-\d{6})")))
      << *oeffnung.beiseite;
  EXPECT_EQ(datei_inhalt(*oeffnung.beiseite), std::string(8192, '\x5a'));
  EXPECT_EQ(datei_inhalt(oeffnung.beiseite->string() + "-wal"), "alter Log");
  ASSERT_EQ(oeffnung.speicher->speichern(verlauf_lauf("1", "s", 100)), "");
  EXPECT_EQ(oeffnung.speicher->neueste(10).size(), 1u);

  // A second damaged file in the same second keeps the first one.
  oeffnung.speicher.reset();
  datei_schreiben(datei(), std::string(4096, '\x01'));
  VerlaufOeffnung zweite = VerlaufSpeicher::oeffnen(datei());
  ASSERT_TRUE(zweite.speicher);
  ASSERT_TRUE(zweite.beiseite);
  EXPECT_NE(*zweite.beiseite, *oeffnung.beiseite);
  EXPECT_EQ(datei_inhalt(*oeffnung.beiseite), std::string(8192, '\x5a'));
}

TEST_F(VerlaufSpeicherTest, NichtZuOeffnenGibtDenGrund) {
  // A file where a folder should be: fails for root too.
  datei_schreiben(home_.pfad() / "daten", "keine Mappe");
  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei());
  EXPECT_FALSE(oeffnung.speicher);
  EXPECT_FALSE(oeffnung.beiseite);
  EXPECT_NE(oeffnung.fehler, "");

  // The database itself a folder.
  const fs::path ordner = home_.pfad() / "ordner" / "verlauf.sqlite3";
  fs::create_directories(ordner);
  oeffnung = VerlaufSpeicher::oeffnen(ordner);
  EXPECT_FALSE(oeffnung.speicher);
  EXPECT_NE(oeffnung.fehler, "");
  EXPECT_TRUE(fs::is_directory(ordner));

  // A FIFO in its place: refused without blocking.
  const fs::path fifo = home_.pfad() / "fifo" / "verlauf.sqlite3";
  fs::create_directories(fifo.parent_path());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  oeffnung = VerlaufSpeicher::oeffnen(fifo);
  EXPECT_FALSE(oeffnung.speicher);
  EXPECT_FALSE(oeffnung.beiseite);
  EXPECT_NE(oeffnung.fehler, "");
}

TEST_F(VerlaufSpeicherTest, SchemaEinerNeuerenVersionBleibtUnberuehrt) {
  oeffnen().reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(datei().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei());
  EXPECT_FALSE(oeffnung.speicher);
  EXPECT_FALSE(oeffnung.beiseite);
  EXPECT_NE(oeffnung.fehler.find("newer"), std::string::npos) << oeffnung.fehler;
  EXPECT_TRUE(fs::exists(datei()));
}

// A valid SQLite file whose tables are another program's is no history:
// it goes aside as a damaged one would, and a new history begins.
TEST_F(VerlaufSpeicherTest, FremdesSchemaWirdBeiseitegelegt) {
  const char* faelle[] = {
      "CREATE TABLE laeufe(id INTEGER PRIMARY KEY, dienst TEXT, lauf TEXT)",
      "CREATE TABLE summe(a, b)",
      "CREATE TABLE notizen(text TEXT)",
      "CREATE TABLE laeufe(x); PRAGMA user_version = 1",
  };
  for (const char* sql : faelle) {
    fs::remove_all(datei().parent_path());
    fs::create_directories(datei().parent_path());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(datei().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);

    VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei());
    ASSERT_TRUE(oeffnung.speicher) << sql << ": " << oeffnung.fehler;
    ASSERT_TRUE(oeffnung.beiseite) << sql;
    EXPECT_EQ(oeffnung.speicher->speichern(verlauf_lauf("1", "s", 100)), "") << sql;
    EXPECT_EQ(oeffnung.speicher->neueste(5).size(), 1u) << sql;
    // The foreign file is kept as it was.
    ASSERT_EQ(sqlite3_open(oeffnung.beiseite->c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "SELECT count(*) FROM laeufe_index", nullptr, nullptr, nullptr), SQLITE_ERROR) << sql;
    sqlite3_close(db);
  }
}

// A step of the schema that fails says SQLite's reason, not the empty one
// left after its transaction was rolled back: here a file of the first
// schema whose two rows hold the same run.
TEST_F(VerlaufSpeicherTest, GescheiterterSchemaSchrittSagtDenGrund) {
  {
    auto speicher = oeffnen();
    auto a = verlauf_lauf("1", "s", 100);
    a.dokument = R"({"lauf": 5})";
    auto b = verlauf_lauf("2", "s", 200);
    b.dokument = R"({"lauf": 5})";
    ASSERT_EQ(speicher->speichern(a), "");
    ASSERT_EQ(speicher->speichern(b), "");
  }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(datei().c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei());
  EXPECT_FALSE(oeffnung.speicher);
  EXPECT_FALSE(oeffnung.beiseite);
  EXPECT_NE(oeffnung.fehler.find("UNIQUE constraint failed"), std::string::npos) << oeffnung.fehler;
}

TEST(VerlaufPfadTest, XdgDataHomeNurAbsolut) {
  const char* vorher = std::getenv("XDG_DATA_HOME");
  const std::optional<std::string> gesichert = vorher ? std::optional<std::string>(vorher) : std::nullopt;
  struct Fall {
    const char* wert;  // nullptr: unset
    fs::path erwartet;
  };
  const Fall faelle[] = {
      {nullptr, "/home/u/.local/share/tandrel-client/verlauf.sqlite3"},
      {"", "/home/u/.local/share/tandrel-client/verlauf.sqlite3"},
      {"relativ/daten", "/home/u/.local/share/tandrel-client/verlauf.sqlite3"},
      {"/srv/daten", "/srv/daten/tandrel-client/verlauf.sqlite3"},
  };
  for (const Fall& f : faelle) {
    if (f.wert) {
      ::setenv("XDG_DATA_HOME", f.wert, 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(verlauf_pfad("/home/u"), f.erwartet) << (f.wert ? f.wert : "unset");
  }
  if (gesichert) {
    ::setenv("XDG_DATA_HOME", gesichert->c_str(), 1);
  } else {
    ::unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace tandrel::test
