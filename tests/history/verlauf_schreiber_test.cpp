/*
 * Drives a history writer against real SQLite files below a temporary home and checks both what
 * reaches the disk and what the writer reports. Runs go in through aufnehmen and are written in
 * the background, so a test first waits, with abwarten or by destroying the writer, before it
 * judges the result. The stored rows are then read back over a separate connection by gespeichert.
 * Notices and write counts arrive through callbacks into a Meldungen object, which has to be
 * declared before the writer so that it outlives it. Several tests damage, block or lock the file
 * to see that runs still arrive or that one notice says why not.
 */
#include "history/verlauf_schreiber.hpp"

#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <regex>

#include "support/dateien.hpp"
#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;

// dienst and lauf together identify a run, signatur tells its states apart: a store ignores a
// state whose signature it already holds. The 2000 bytes of text make a few dozen runs fill many
// database pages, which the damage tests rely on.
VerlaufLauf schreiber_lauf(const std::string& nummer, const std::string& signatur, const std::string& mission = "M") {
  VerlaufLauf lauf;
  lauf.dienst = "https://schwarm.example";
  lauf.lauf = nummer;
  lauf.signatur = signatur;
  lauf.zeit = 1000;
  lauf.mission = mission;
  lauf.macher_texte = std::string(2000, 'm');
  lauf.dokument = "{}";
  return lauf;
}

// What a writer reported, collected from its thread.
struct Meldungen {
  std::mutex sperre;
  std::vector<std::string> hinweise;
  // Atomic because tests read it directly, without taking sperre, which guards hinweise.
  std::atomic<int> geschrieben{0};

  // The callbacks hold this, so the object must stay in place for as long as the writer can call
  // them.
  VerlaufSchreiber::Rueckmeldung rueckmeldung() {
    return {[this](const std::string& h) {
              std::lock_guard<std::mutex> lock(sperre);
              hinweise.push_back(h);
              neu.notify_all();
            },
            [this] { ++geschrieben; }};
  }
  std::vector<std::string> alle() {
    std::lock_guard<std::mutex> lock(sperre);
    return hinweise;
  }
  // Waits for the notice; the bound only catches a writer that never reports.
  bool warte_auf(const std::string& hinweis) {
    std::unique_lock<std::mutex> lock(sperre);
    // The condition is checked before sleeping, so a notice that came in ahead of this call is
    // found too.
    return neu.wait_for(lock, std::chrono::seconds(60), [&] {
      return std::find(hinweise.begin(), hinweise.end(), hinweis) != hinweise.end();
    });
  }
  std::condition_variable neu;
};

// A history that can't be opened records a test failure and yields no rows, so callers can go on
// to their size checks without a null store.
std::vector<VerlaufZeile> gespeichert(const fs::path& datei, std::size_t n = 1000) {
  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei);
  if (!oeffnung.speicher) ADD_FAILURE() << oeffnung.fehler;
  return oeffnung.speicher ? oeffnung.speicher->neueste(n) : std::vector<VerlaufZeile>{};
}

class VerlaufSchreiberTest : public ::testing::Test {
 protected:
  fs::path datei() const { return home_.pfad() / "verlauf" / "verlauf.sqlite3"; }
  TempHome home_;
};

// There is no abwarten here on purpose: the destructor at the end of the scope has to write what
// still waits. The 40 numbers differ, so no run replaces another and 40 writes are due.
TEST_F(VerlaufSchreiberTest, SchreibtWasWartetAuchBeimEnde) {
  Meldungen meldungen;
  {
    VerlaufSchreiber schreiber(datei(), meldungen.rueckmeldung());
    for (int i = 0; i < 40; ++i) schreiber.aufnehmen(schreiber_lauf(std::to_string(i), "s"));
  }
  EXPECT_EQ(gespeichert(datei()).size(), 40u);
  EXPECT_EQ(meldungen.geschrieben, 40);
  EXPECT_TRUE(meldungen.alle().empty());
}

TEST_F(VerlaufSchreiberTest, NeuererStandErsetztDenWartendenUndGewinnt) {
  Meldungen meldungen;
  VerlaufSchreiber schreiber(datei(), meldungen.rueckmeldung());
  for (int i = 0; i < 500; ++i) {
    schreiber.aufnehmen(schreiber_lauf("1", "s" + std::to_string(i), "Stand " + std::to_string(i)));
  }
  schreiber.abwarten();
  const auto zeilen = gespeichert(datei());
  ASSERT_EQ(zeilen.size(), 1u);
  EXPECT_EQ(zeilen[0].mission, "Stand 499");
  // Replaced states are not written: far fewer writes than states.
  EXPECT_GE(meldungen.geschrieben, 1);
  EXPECT_LT(meldungen.geschrieben, 500);
}

// Zeroes one page of a closed database (pages count from 1).
void seite_nullen(const fs::path& datei, std::int64_t seite) {
  // Opening with in and out together keeps the content; out alone would truncate the file.
  std::fstream f(datei, std::ios::in | std::ios::out | std::ios::binary);
  // With pages of 4096 bytes, page 3 starts at byte 8192.
  f.seekp((seite - 1) * 4096);
  const std::string nullen(4096, '\0');
  f.write(nullen.data(), static_cast<std::streamsize>(nullen.size()));
}

// Gives 0 if the file can't be opened or holds no such name. Page 1 carries the file header and
// the schema table, so a caller about to zero a page must ask for more than 1.
std::int64_t wurzelseite(const fs::path& datei, const char* name) {
  sqlite3* db = nullptr;
  std::int64_t seite = 0;
  if (sqlite3_open(datei.c_str(), &db) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = ?1", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, name, -1, SQLITE_STATIC);
    if (sqlite3_step(s) == SQLITE_ROW) seite = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return seite;
}

TEST_F(VerlaufSchreiberTest, KaputteDateiBeiseiteUndNeuBegonnen) {
  struct Fall {
    const char* name;
    // Must return void, since the ASSERT macros used in the cases need that.
    std::function<void()> beschaedigen;
  };
  // Leaving the lambda destroys the writer and closes its connection, which brings the log into
  // the main file. With a log left over, SQLite would read intact pages from there and the damage
  // would not show.
  const auto alte_laeufe = [this] {
    VerlaufSchreiber schreiber(datei(), {});
    for (int i = 0; i < 60; ++i) schreiber.aufnehmen(schreiber_lauf("alt" + std::to_string(i), "s"));
  };
  const Fall faelle[] = {
      {"garbage", [this] { datei_schreiben(datei(), std::string(10000, '\x7f')); }},
      {"truncated",
       [&] {
         alte_laeufe();
         // Keeps 8192 bytes of a file that held 60 runs with 2000 bytes of text each: the header
         // survives, most pages don't.
         fs::resize_file(datei(), 2 * 4096);
       }},
      // Only a write reads this index: the damage shows at the first run, not at opening.
      {"index read by writes only",
       [&] {
         alte_laeufe();
         const std::int64_t seite = wurzelseite(datei(), "laeufe_zeit");
         ASSERT_GT(seite, 1);
         seite_nullen(datei(), seite);
         VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei());
         ASSERT_TRUE(oeffnung.speicher);
         EXPECT_FALSE(oeffnung.beiseite);
         EXPECT_EQ(oeffnung.speicher->speichern(schreiber_lauf("probe", "s")), SPEICHER_KAPUTT);
       }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // Clears files set aside by the previous case, so they can't satisfy the exists check below.
    fs::remove_all(datei().parent_path());
    fs::create_directories(datei().parent_path());
    f.beschaedigen();
    ASSERT_FALSE(fs::exists(datei().string() + "-wal"));

    Meldungen meldungen;
    {
      VerlaufSchreiber schreiber(datei(), meldungen.rueckmeldung());
      schreiber.aufnehmen(schreiber_lauf("neu", "s"));
      schreiber.abwarten();
    }
    const auto hinweise = meldungen.alle();
    ASSERT_EQ(hinweise.size(), 1u);
    std::smatch treffer;
    // The match must cover the whole notice; group 1 is the bare file name. treffer points into
    // hinweise[0], so hinweise has to live as long as it.
    ASSERT_TRUE(std::regex_match(hinweise[0], treffer,
                                 std::regex("Verlauf beschädigt: beiseitegelegt als "
                                            R"((verlauf\.sqlite3\.kaputt-\d{8}-\d{6}), neu begonnen)")))
        << hinweise[0];
    EXPECT_TRUE(fs::exists(datei().parent_path() / treffer[1].str()));
    // The run that met the damage is not lost: it lands in the new file and counts once.
    EXPECT_EQ(meldungen.geschrieben, 1);
    const auto zeilen = gespeichert(datei());
    ASSERT_EQ(zeilen.size(), 1u);
    EXPECT_EQ(zeilen[0].lauf, "neu");
  }
}

TEST_F(VerlaufSchreiberTest, OhneDatenbankEinHinweisUndKeinAbsturz) {
  struct Fall {
    const char* name;
    bool nur_ohne_root;
    std::function<fs::path()> vorbereiten;
  };
  const Fall faelle[] = {
      {"file in the way", false,
       [this] {
         datei_schreiben(home_.pfad() / "datei", "x");
         // A path below a regular file can't be created, whatever the user's rights.
         return home_.pfad() / "datei" / "verlauf.sqlite3";
       }},
      {"read-only folder", true,
       [this] {
         const fs::path ordner = home_.pfad() / "nur-lesen";
         fs::create_directories(ordner);
         fs::permissions(ordner, fs::perms::owner_read | fs::perms::owner_exec);
         return ordner / "verlauf" / "verlauf.sqlite3";
       }},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    if (f.nur_ohne_root && ::geteuid() == 0) continue;  // root bypasses permission checks
    const fs::path pfad = f.vorbereiten();
    Meldungen meldungen;
    {
      VerlaufSchreiber schreiber(pfad, meldungen.rueckmeldung());
      for (int i = 0; i < 5; ++i) schreiber.aufnehmen(schreiber_lauf(std::to_string(i), "s"));
      // Has to return even though none of the five runs can be written.
      schreiber.abwarten();
    }
    const auto hinweise = meldungen.alle();
    ASSERT_EQ(hinweise.size(), 1u) << "once, not per run";
    // rfind from position 0 tests for a prefix; the next check wants a reason behind it.
    EXPECT_EQ(hinweise[0].rfind("Verlauf wird nicht aufgezeichnet: ", 0), 0u) << hinweise[0];
    EXPECT_GT(hinweise[0].size(), std::string("Verlauf wird nicht aufgezeichnet: ").size());
    EXPECT_EQ(hinweise[0].find('\n'), std::string::npos);
    EXPECT_EQ(meldungen.geschrieben, 0);
  }
}

// Another process holds the history's write lock while runs get their
// verdicts: each run's newest state waits and is written once the lock is
// gone, without a further run to set it off; the notice goes with that write.
TEST_F(VerlaufSchreiberTest, BesetzteDateiWirdSpaeterGeschrieben) {
  Meldungen meldungen;
  // Attempts close together: the test waits for events, not for the pause.
  VerlaufSchreiber schreiber(datei(), meldungen.rueckmeldung(),
                             {.sperre = std::chrono::milliseconds(20), .pause = std::chrono::milliseconds(0)});
  schreiber.aufnehmen(schreiber_lauf("1", "s", "offen"));
  schreiber.aufnehmen(schreiber_lauf("2", "s", "offen"));
  // Both runs are stored before the lock is taken, so the later states are updates of existing
  // rows.
  schreiber.abwarten();

  sqlite3* fremd = nullptr;
  ASSERT_EQ(sqlite3_open(datei().c_str(), &fremd), SQLITE_OK);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would wait for the first write and block
  // nobody.
  ASSERT_EQ(sqlite3_exec(fremd, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  schreiber.aufnehmen(schreiber_lauf("1", "t", "GO"));
  schreiber.aufnehmen(schreiber_lauf("2", "t", "fast fertig"));
  const std::string besetzt = "Verlauf wird nicht aufgezeichnet: database is locked";
  // The notice proves that an attempt failed under the lock, so the next state surely arrives
  // while it is still held.
  ASSERT_TRUE(meldungen.warte_auf(besetzt)) << "kein Hinweis";
  // Still locked: the later state replaces the one that waits.
  schreiber.aufnehmen(schreiber_lauf("2", "u", "NACHBESSERN"));
  EXPECT_EQ(sqlite3_exec(fremd, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(fremd);

  schreiber.abwarten();
  std::vector<std::string> missionen;
  for (const auto& z : gespeichert(datei())) missionen.push_back(z.lauf + ": " + z.mission);
  // Both runs have the same zeit, so the test doesn't lean on the order of the rows.
  std::sort(missionen.begin(), missionen.end());
  EXPECT_EQ(missionen, (std::vector<std::string>{"1: GO", "2: NACHBESSERN"}));
  // Repeated failed attempts give one notice, and the empty one after it takes it back.
  EXPECT_EQ(meldungen.alle(), (std::vector<std::string>{besetzt, ""}));
}

// A run of megabytes leaves no log of its size behind once nothing waits:
// the history on disk is the file.
TEST_F(VerlaufSchreiberTest, LogIstNachDemSchreibenLeer) {
  VerlaufSchreiber schreiber(datei(), {});
  for (int stand = 0; stand < 3; ++stand) {
    VerlaufLauf lauf = schreiber_lauf("1", "s" + std::to_string(stand));
    // 3 MiB per state, with a new letter and a new signature each time, so each state really is
    // written.
    lauf.dokument = "[\"" + std::string(3u << 20, static_cast<char>('a' + stand)) + "\"]";
    schreiber.aufnehmen(std::move(lauf));
    schreiber.abwarten();
    // Checked while the writer is open, because SQLite removes the log when the last connection
    // closes and file_size would throw. The bound of 64 KiB is far below one state.
    EXPECT_LT(fs::file_size(datei().string() + "-wal"), 64u << 10) << "state " << stand;
  }
  EXPECT_EQ(gespeichert(datei()).size(), 1u);
}

// Two connections compete for one write lock. The names differ by prefix, so all 100 runs must
// arrive, and waiting for each other must not raise a notice.
TEST_F(VerlaufSchreiberTest, ZweiSchreiberAufDieselbeDatei) {
  Meldungen meldungen;
  {
    VerlaufSchreiber a(datei(), meldungen.rueckmeldung());
    VerlaufSchreiber b(datei(), meldungen.rueckmeldung());
    std::thread erster([&] {
      for (int i = 0; i < 50; ++i) a.aufnehmen(schreiber_lauf("a" + std::to_string(i), "s"));
    });
    std::thread zweiter([&] {
      for (int i = 0; i < 50; ++i) b.aufnehmen(schreiber_lauf("b" + std::to_string(i), "s"));
    });
    // The threads use a and b by reference, so they are joined before the scope destroys both
    // writers, which then write what still waits.
    erster.join();
    zweiter.join();
  }
  EXPECT_EQ(gespeichert(datei()).size(), 100u);
  EXPECT_EQ(meldungen.geschrieben, 100);
  EXPECT_TRUE(meldungen.alle().empty());
}

}  // namespace
}  // namespace tandrel::test
