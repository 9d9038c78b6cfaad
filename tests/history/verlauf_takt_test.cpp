/*
 * Feeds scripted run states and waits into a VerlaufTakt and checks which states reach the SQLite
 * file and when. Time is a test-owned clock: the VerlaufTakt gets its timers from TaktUhr, and
 * moving that clock runs the due callbacks on the test's own thread. Writes go through a
 * VerlaufSchreiber, so abwarten comes before each look at the database. The remaining tests cover
 * timers that outlive the pacing object and the callback that receives replaced waiting states.
 */
#include "history/verlauf_takt.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <variant>
#include <vector>

#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The interval's timers on a clock the test moves: vorspulen runs each timer
// due by then, earliest first, the ones those start included.
class TaktUhr {
 public:
  // The returned function keeps a pointer to this clock, so the clock has to outlive whatever
  // holds the function; the tests declare it before the VerlaufTakt.
  VerlaufTakt::Wecker wecker() {
    return [this](std::chrono::milliseconds dauer, std::function<void()> fn) {
      // Due times count from jetzt_, which during a callback is that callback's own due time: a 30
      // s timer started by one due at 30 s falls due at 60 s, however far the clock is being
      // moved.
      faellig_.emplace(jetzt_ + dauer, std::move(fn));
    };
  }
  void vorspulen(std::chrono::milliseconds dauer) {
    const auto ziel = jetzt_ + dauer;
    // A timer due exactly at the target still runs, so three waits of 10 s reach a 30 s timer. The
    // first entry is looked up anew on each pass because a callback may have added an earlier one.
    while (!faellig_.empty() && faellig_.begin()->first <= ziel) {
      auto naechster = faellig_.begin();
      jetzt_ = naechster->first;
      std::function<void()> fn = std::move(naechster->second);
      // The entry leaves the map before its callback runs, so a callback that starts timers works
      // on a map without the one in progress.
      faellig_.erase(naechster);
      fn();
    }
    // The rest of the wait counts even when no timer was due; otherwise short waits would not add
    // up.
    jetzt_ = ziel;
  }

 private:
  std::chrono::milliseconds jetzt_{0};
  // Two timers may share a due time, and a plain map would drop the second one.
  std::multimap<std::chrono::milliseconds, std::function<void()>> faellig_;
};

// A state of run `lauf`; its mission names the state, so the database shows
// which one it keeps.
struct TaktStand {
  const char* lauf;
  const char* name;
  // Status and verdict share this one string, as in "running\nGO"; the cases expect a change in
  // either part to be written at once.
  const char* entscheidung = "running";
};
struct TaktWarten {
  std::chrono::milliseconds dauer;
};
struct TaktKeinLauf {};
struct TaktSchliessen {};
using TaktSchritt = std::variant<TaktStand, TaktWarten, TaktKeinLauf, TaktSchliessen>;

struct TaktErwartet {
  TaktSchritt schritt;
  // What the database holds afterwards: "run:state" by run, and how many
  // states were written in all.
  const char* gespeichert;
  // A running total since the start of the case. It exposes a superfluous write that leaves the
  // same row behind, which the stored text cannot show.
  int geschrieben;
};

// Opens the file afresh, so the answer comes from the database. A failed open returns a text that
// matches no expected value and carries the reason into the failure output.
std::string takt_gespeichert(const fs::path& datei) {
  VerlaufOeffnung oeffnung = VerlaufSpeicher::oeffnen(datei);
  if (!oeffnung.speicher) return "nicht lesbar: " + oeffnung.fehler;
  // Sorting by run makes the text independent of the order in which neueste returns the rows.
  std::map<std::string, std::string> laeufe;
  for (const VerlaufZeile& z : oeffnung.speicher->neueste(100)) laeufe[z.lauf] = z.mission;
  std::string text;
  for (const auto& [lauf, mission] : laeufe) text += (text.empty() ? "" : " ") + lauf + ":" + mission;
  return text;
}

VerlaufLauf takt_lauf(const char* lauf, const char* name) {
  VerlaufLauf l;
  l.dienst = "https://schwarm.example";
  l.lauf = lauf;
  l.signatur = name;
  l.mission = name;
  l.dokument = "{}";
  return l;
}

TEST(VerlaufTaktTest, LaufenderLaufHoechstensJeTaktEntschiedenerSofortLetzterStandBleibt) {
  struct Fall {
    const char* name;
    std::vector<TaktErwartet> schritte;
  };
  // In the first case a is written at 0 s, c replaces the waiting b and goes out at 30 s, d at 60
  // s, and the interval ending at 90 s has nothing to write. In the third case run 2 starts at 5
  // s, so its state b is due at 35 s; a timer left over from run 1 would be due at 30 s, within
  // the 24 s wait, and must not release it.
  const Fall faelle[] = {
      {"live states wait for the interval's end; the newest is written then",
       {{TaktStand{"1", "a"}, "1:a", 1},
        {TaktWarten{10s}, "1:a", 1},
        {TaktStand{"1", "b"}, "1:a", 1},
        {TaktWarten{10s}, "1:a", 1},
        {TaktStand{"1", "c"}, "1:a", 1},
        {TaktWarten{10s}, "1:c", 2},
        {TaktWarten{5s}, "1:c", 2},
        {TaktStand{"1", "d"}, "1:c", 2},
        {TaktWarten{25s}, "1:d", 3},
        // No newer state: the interval ends without a write, and the next
        // state goes out at once.
        {TaktWarten{30s}, "1:d", 3},
        {TaktStand{"1", "e"}, "1:e", 4}}},
      {"a verdict or another status is written at once, then the interval holds again",
       {{TaktStand{"1", "a"}, "1:a", 1},
        {TaktWarten{5s}, "1:a", 1},
        {TaktStand{"1", "b"}, "1:a", 1},
        {TaktStand{"1", "c", "running\nGO"}, "1:c", 2},
        {TaktWarten{5s}, "1:c", 2},
        {TaktStand{"1", "d", "running\nGO"}, "1:c", 2},
        {TaktStand{"1", "e", "done\nGO"}, "1:e", 3},
        {TaktWarten{29s}, "1:e", 3},
        {TaktWarten{1s}, "1:e", 3}}},
      {"a new run writes the last state of the one it replaces, then its own",
       {{TaktStand{"1", "a"}, "1:a", 1},
        {TaktWarten{5s}, "1:a", 1},
        {TaktStand{"1", "b"}, "1:a", 1},
        {TaktStand{"2", "a"}, "1:b 2:a", 3},
        {TaktWarten{5s}, "1:b 2:a", 3},
        {TaktStand{"2", "b"}, "1:b 2:a", 3},
        // The new run's interval began with its own first write.
        {TaktWarten{24s}, "1:b 2:a", 3},
        {TaktWarten{1s}, "1:b 2:b", 4}}},
      {"the service names no run: the state that waits is written",
       {{TaktStand{"1", "a"}, "1:a", 1},
        {TaktStand{"1", "b"}, "1:a", 1},
        {TaktKeinLauf{}, "1:b", 2},
        {TaktWarten{30s}, "1:b", 2},
        {TaktKeinLauf{}, "1:b", 2}}},
      {"closing writes the state that waits",
       {{TaktStand{"1", "a"}, "1:a", 1},
        {TaktWarten{2500ms}, "1:a", 1},
        {TaktStand{"1", "b"}, "1:a", 1},
        {TaktWarten{2500ms}, "1:a", 1},
        {TaktStand{"1", "c"}, "1:a", 1},
        {TaktSchliessen{}, "1:c", 2}}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // Declaration order matters: takt is destroyed first, then the clock, the writer, the counter
    // it increments, and last the directory with the database.
    TempHome home;
    const fs::path datei = home.pfad() / "verlauf.sqlite3";
    std::atomic<int> geschrieben{0};
    VerlaufSchreiber schreiber(datei, {{}, [&] { ++geschrieben; }});
    TaktUhr uhr;
    VerlaufTakt takt(schreiber, uhr.wecker());
    int nummer = 0;
    for (const TaktErwartet& e : f.schritte) {
      SCOPED_TRACE("step " + std::to_string(++nummer));
      if (const auto* s = std::get_if<TaktStand>(&e.schritt)) {
        // The state is handed over as a function that may be called many steps later, for instance
        // when the interval ends. The captured pointer stays valid because faelle outlives takt.
        takt.melden("https://schwarm.example", s->lauf, s->entscheidung, [s] { return takt_lauf(s->lauf, s->name); });
      } else if (const auto* w = std::get_if<TaktWarten>(&e.schritt)) {
        uhr.vorspulen(w->dauer);
      } else if (std::holds_alternative<TaktKeinLauf>(e.schritt)) {
        takt.loslassen();
      } else {
        takt.abschliessen();
      }
      schreiber.abwarten();
      EXPECT_EQ(takt_gespeichert(datei), e.gespeichert);
      EXPECT_EQ(geschrieben.load(), e.geschrieben);
    }
  }
}

// Timers that run after the pacing is gone touch nothing.
TEST(VerlaufTaktTest, SpaeterWeckerNachDemEndeTutNichts) {
  TempHome home;
  VerlaufSchreiber schreiber(home.pfad() / "verlauf.sqlite3", {});
  TaktUhr uhr;
  {
    VerlaufTakt takt(schreiber, uhr.wecker());
    takt.melden("https://schwarm.example", "1", "running", [] { return takt_lauf("1", "a"); });
    takt.melden("https://schwarm.example", "1", "running", [] { return takt_lauf("1", "b"); });
  }
  // Runs the timers the destroyed object left in the clock, well past the 30 s interval.
  uhr.vorspulen(60s);
  schreiber.abwarten();
  // State b was still waiting when the object went away, so destruction alone does not write it;
  // that takes abschliessen.
  EXPECT_EQ(takt_gespeichert(home.pfad() / "verlauf.sqlite3"), "1:a");
}

// A waiting state that a newer one replaces goes to abgeben, whole, instead
// of being destroyed where it was replaced; a state that is written is not
// handed over.
TEST(VerlaufTaktTest, ErsetzterWartenderStandWirdAbgegeben) {
  struct Fall {
    const char* name;
    std::vector<TaktStand> staende;
    std::vector<std::string> abgegeben;  // the handed-over states' names
  };
  // State a is written at once and so is not handed over. A decided c is written directly, yet the
  // b it replaces is still handed over; with another run, b is written as the last state of run 1
  // instead.
  const std::vector<Fall> faelle = {
      {"ein neuerer Stand", {{"1", "a"}, {"1", "b"}, {"1", "c"}}, {"b"}},
      {"zwei neuere", {{"1", "a"}, {"1", "b"}, {"1", "c"}, {"1", "d"}}, {"b", "c"}},
      {"ein entschiedener Stand", {{"1", "a"}, {"1", "b"}, {"1", "c", "done"}}, {"b"}},
      {"ein anderer Lauf", {{"1", "a"}, {"1", "b"}, {"2", "x"}}, {}},
      {"nichts wartet", {{"1", "a"}, {"1", "b", "done"}}, {}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    TempHome home;
    VerlaufSchreiber schreiber(home.pfad() / "verlauf.sqlite3", {});
    TaktUhr uhr;
    VerlaufTakt takt(schreiber, uhr.wecker());
    std::vector<std::string> abgegeben;
    takt.abgeben = [&](std::function<VerlaufLauf()> bauen) {
      // Leaves just this lambda on failure, which keeps the next line from calling an empty
      // function.
      ASSERT_TRUE(bauen);
      abgegeben.push_back(bauen().mission);
    };
    for (const TaktStand& s : f.staende) {
      takt.melden("https://schwarm.example", s.lauf, s.entscheidung,
                  [lauf = s.lauf, name = s.name] { return takt_lauf(lauf, name); });
    }
    EXPECT_EQ(abgegeben, f.abgegeben);
    // Writes what still waits while abgegeben exists: the vector is declared after takt and
    // destroyed before it, and the callback refers to it.
    takt.abschliessen();
    schreiber.abwarten();
  }
}

}  // namespace
}  // namespace tandrel::test
