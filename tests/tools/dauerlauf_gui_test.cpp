// A soak: the real console against the demo service for 2000 poll passes,
// with a new run every few passes, counting passes instead of timing them.
// Memory, threads, descriptors, widgets and canvas items must stay flat once
// warmed up.

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "demo_dienst.hpp"
#include "files/token_datei.hpp"
#include "support/gui_fixture.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

constexpr std::uint64_t DURCHLAEUFE = 2000;
// The heap settles slowly: over 4000 passes RSS rose by about 450 KiB from
// pass 1000 to 2000 and by about 400 KiB from 2000 to 4000, but by 800 KiB
// from pass 500 to 2000. Half the run is therefore warm-up.
constexpr std::uint64_t AUFGEWAERMT = 1000;
// Each pass moves the swarm on by two seconds of its time: a run lasts about
// twenty, so a new one starts every ten passes or so.
constexpr std::chrono::milliseconds SCHWARM_SCHRITT{2000};
constexpr long RSS_GRENZE_KIB = 1024;

std::size_t eintraege(const char* ordner) {
  std::size_t n = 0;
  if (DIR* d = opendir(ordner)) {
    while (const dirent* e = readdir(d)) {
      if (e->d_name[0] != '.') ++n;
    }
    closedir(d);
  }
  return n;
}

// The TCP connections this process holds open (the console's and the demo
// service's ends alike); listening sockets do not count.
std::size_t offene_verbindungen() {
  std::set<std::string> offen;  // socket inodes in a state other than LISTEN
  for (const char* tabelle : {"/proc/self/net/tcp", "/proc/self/net/tcp6"}) {
    std::ifstream f(tabelle);
    std::string zeile;
    std::getline(f, zeile);
    while (std::getline(f, zeile)) {
      std::istringstream felder(zeile);
      std::string sl, lokal, fern, zustand, q, t, r, uid, timeout, inode;
      felder >> sl >> lokal >> fern >> zustand >> q >> t >> r >> uid >> timeout >> inode;
      if (zustand != "0A") offen.insert(inode);
    }
  }
  std::size_t n = 0;
  if (DIR* d = opendir("/proc/self/fd")) {
    while (const dirent* e = readdir(d)) {
      char ziel[256] = {0};
      const std::string pfad = std::string("/proc/self/fd/") + e->d_name;
      if (readlink(pfad.c_str(), ziel, sizeof ziel - 1) <= 0) continue;
      const std::string text = ziel;
      if (text.rfind("socket:[", 0) == 0 && offen.count(text.substr(8, text.size() - 9))) ++n;
    }
    closedir(d);
  }
  return n;
}

long rss_kib() {
  // Freed memory the allocator still holds would hide what is really kept.
  malloc_trim(0);
  std::ifstream status("/proc/self/status");
  std::string zeile;
  while (std::getline(status, zeile)) {
    if (zeile.rfind("VmRSS:", 0) == 0) return std::stol(zeile.substr(6));
  }
  return -1;
}

struct Stand {
  long rss = 0;
  long heap = 0;  // KiB the allocator has handed out and not got back
  std::size_t threads = 0;
  std::size_t fds = 0;
  std::size_t widgets = 0;
  std::map<std::string, std::size_t> canvas_items;  // per canvas

  std::size_t items() const {
    std::size_t n = 0;
    for (const auto& [c, k] : canvas_items) n += k;
    return n;
  }
};

class DauerlaufTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    demo::Konfiguration k;
    k.daten = dienst_ordner.pfad();
    // The test moves the swarm, pass by pass, from a fixed seed.
    k.eigener_takt = false;
    k.saat = 17;
    dienst = std::make_unique<demo::DemoDienst>(k);
    konfig.api = dienst->api_url();
    konfig.basis = dienst->basis_url();
    konfig.ca_datei = dienst->zertifikate().ca_pem.string();
    konfig.poll_pause = 1ms;
    konfig.refresh_takt = 10ms;
    ASSERT_TRUE(token_speichern(token_pfad(konfig.home), dienst->token()));
  }
  void TearDown() override {
    ClientTest::TearDown();
    dienst.reset();
  }

  std::uint64_t durchlauf() { return app->zustand->durchlaeufe.load(); }

  // Measures while the poller sends nothing: without a token a pass returns
  // at once. Two passes ended after the token went means the one under way
  // then has ended as well; then every connection to the service is waited
  // out, so a connection that is never closed fails here.
  Stand messen() {
    app->zustand->token.setzen("");
    const std::uint64_t bis = durchlauf() + 2;
    EXPECT_TRUE(warte_bis(*tk, [&] { return durchlauf() >= bis; })) << "Poller steht";
    EXPECT_TRUE(warte_bis(*tk, [] { return offene_verbindungen() == 0; }))
        << offene_verbindungen() << " Verbindungen bleiben offen";
    Stand s;
    const std::vector<std::string> widgets = _descendants(*tk, ".");
    s.widgets = widgets.size();
    for (const std::string& w : widgets) {
      if (tk->rufe({"winfo", "class", w}) == "Canvas") s.canvas_items[w] = tk->rufe_liste({w, "find", "all"}).size();
    }
    s.threads = eintraege("/proc/self/task");
    s.fds = eintraege("/proc/self/fd");
    s.rss = rss_kib();
    s.heap = static_cast<long>(mallinfo2().uordblks / 1024);
    app->zustand->token.setzen(dienst->token());
    return s;
  }

  TempHome dienst_ordner;
  std::unique_ptr<demo::DemoDienst> dienst;
};

void drucken(const char* wann, const Stand& s) {
  std::printf("%-11s RSS %6ld KiB  Heap %6ld KiB  Threads %3zu  Deskriptoren %3zu  Widgets %5zu  Canvas-Elemente %5zu\n",
              wann, s.rss, s.heap, s.threads, s.fds, s.widgets, s.items());
}

TEST_F(DauerlaufTest, ZweitausendDurchlaeufeBleibenFlach) {
  // Each refresh tick runs when the test moves the clock on, right after a
  // new pass has arrived, so every pass the test counts is drawn.
  tk->uhr_anhalten();
  starten();
  const char* tabs[] = {"SCHWARM", "AUTOBAHN", "BELEGSCHAFT", "CHAT"};
  std::uint64_t gesehen = 0;
  std::optional<Stand> anfang, aufgewaermt;
  // The documents drawn at both measurements, so that counts which follow
  // the data (maker cards, pool rows) are compared on equal data.
  PollSnapshot fest;
  const auto fest_zeichnen = [&] {
    app->_update_schwarm(fest.schwarm_data->wert);
    app->_update_autobahn(fest.ab_data->wert);
    app->_update_belegschaft(fest.bel_data->wert, fest.schwarm_data->macher);
    app->_tab_wechsel("SCHWARM");
    tk->rufe({"update"});
  };

  std::size_t ticks = 0;
  std::set<std::string> laeufe;  // the runs the status line named
  while (ticks < DURCHLAEUFE) {
    dienst->schwarm().vorruecken(SCHWARM_SCHRITT);
    ASSERT_TRUE(warte_bis(*tk, [&] { return durchlauf() > gesehen; })) << "kein Durchlauf nach " << gesehen;
    gesehen = durchlauf();
    tk->vorspulen(konfig.refresh_takt);
    ++ticks;
    const std::string status = cget(app->fenster().status, "-text");
    if (const auto lauf = status.find("Lauf "); lauf != std::string::npos) laeufe.insert(status.substr(lauf));
    // The user looks at another tab now and then.
    if (ticks % 50 == 0) app->_tab_wechsel(tabs[(ticks / 50) % std::size(tabs)]);

    if (!anfang) {
      anfang = messen();
    } else if (!aufgewaermt && ticks >= AUFGEWAERMT) {
      {
        std::lock_guard<std::mutex> sperre(app->zustand->lock);
        fest = app->zustand->snapshot;
      }
      ASSERT_TRUE(fest.schwarm_data && fest.ab_data && fest.bel_data) << app->zustand->snapshot.err.value_or("");
      ASSERT_FALSE(fest.err) << *fest.err;
      fest_zeichnen();
      aufgewaermt = messen();
    }
  }
  fest_zeichnen();
  const Stand ende = messen();

  std::printf("%zu Durchläufe mit Anfragen, je einer gezeichnet, %zu Läufe; RSS nach malloc_trim(0)\n", ticks,
              laeufe.size());
  drucken("Anfang", *anfang);
  drucken("aufgewärmt", *aufgewaermt);
  drucken("Ende", ende);

  EXPECT_LT(ende.rss - aufgewaermt->rss, RSS_GRENZE_KIB);
  EXPECT_EQ(ende.threads, aufgewaermt->threads);
  EXPECT_EQ(ende.fds, aufgewaermt->fds);
  EXPECT_EQ(ende.widgets, aufgewaermt->widgets);
  EXPECT_EQ(ende.canvas_items, aufgewaermt->canvas_items);
  // The swarm kept changing: a run lasts about ten passes.
  EXPECT_GT(laeufe.size(), DURCHLAEUFE / 20);
}

}  // namespace
}  // namespace tandrel::test
