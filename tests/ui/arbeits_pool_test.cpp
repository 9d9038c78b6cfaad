// The worker pool: a fixed number of threads however much work is queued,
// the plug-ins' share and bound, the user's work beside a busy plug-in share,
// and the end of the pool with work still queued.

#include "ui/arbeits_pool.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>
#include <pthread.h>

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// The threads of this process.
std::size_t thread_anzahl() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A gate that work waits at until the test opens it, and a count of the work
// that has passed it or is waiting there.
class Tor {
 public:
  void warten() {
    std::unique_lock<std::mutex> sperre(mutex_);
    ++wartend_;
    wechsel_.notify_all();
    wechsel_.wait(sperre, [this] { return offen_; });
    --wartend_;
  }
  void oeffnen() {
    std::lock_guard<std::mutex> sperre(mutex_);
    offen_ = true;
    wechsel_.notify_all();
  }
  // Waits until n are waiting at the gate; the bound only catches a hang.
  bool warte_auf_wartende(std::size_t n) {
    std::unique_lock<std::mutex> sperre(mutex_);
    return wechsel_.wait_for(sperre, 30s, [&] { return wartend_ >= n; });
  }
  std::size_t wartende() {
    std::lock_guard<std::mutex> sperre(mutex_);
    return wartend_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wechsel_;
  std::size_t wartend_ = 0;
  bool offen_ = false;
};

// Counts finished work and lets the test wait for a number of it.
class Zaehler {
 public:
  void plus_eins() {
    std::lock_guard<std::mutex> sperre(mutex_);
    ++n_;
    wechsel_.notify_all();
  }
  bool warte_auf(std::size_t n) {
    std::unique_lock<std::mutex> sperre(mutex_);
    return wechsel_.wait_for(sperre, 30s, [&] { return n_ >= n; });
  }
  std::size_t wert() {
    std::lock_guard<std::mutex> sperre(mutex_);
    return n_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wechsel_;
  std::size_t n_ = 0;
};

TEST(ArbeitsPoolTest, TausendeAuftraegeLaufenAufWenigenThreads) {
  // A sanitizer starts a helper thread of its own with the first new thread.
  std::thread([] {}).join();
  const std::size_t vorher = thread_anzahl();
  ArbeitsPool pool({.threads = 3, .plugin_gleichzeitig = 2, .plugin_hoechstens = 10000});
  Tor tor;
  Zaehler fertig;
  std::size_t angenommen = 0;
  for (int i = 0; i < 3000; ++i) {
    const Auftraggeber von = i % 3 == 0 ? Auftraggeber::nutzer : Auftraggeber::plugin;
    angenommen += pool.einreihen(von, [&, i] {
      tor.warten();
      fertig.plus_eins();
      // A failing piece of work takes no worker with it.
      if (i % 1000 == 1) throw std::runtime_error("kaputt");
    });
  }
  EXPECT_EQ(angenommen, 3000u);
  // Every worker holds one piece of work at the gate; the rest waits in the queue.
  ASSERT_TRUE(tor.warte_auf_wartende(3));
  EXPECT_LE(thread_anzahl(), vorher + 3);
  tor.oeffnen();
  ASSERT_TRUE(fertig.warte_auf(3000));
  EXPECT_LE(thread_anzahl(), vorher + 3);
}

TEST(ArbeitsPoolTest, ArbeiterEntstehenErstMitDerArbeit) {
  std::thread([] {}).join();
  const std::size_t vorher = thread_anzahl();
  ArbeitsPool pool({.threads = 4, .plugin_gleichzeitig = 2, .plugin_hoechstens = 10});
  // A pool that was given no work holds no thread.
  EXPECT_EQ(thread_anzahl(), vorher);
  EXPECT_EQ(pool.gestartet(), 0u);
  Tor tor;
  Zaehler fertig;
  // Work that finds every worker busy gets one more, up to the bound: all
  // four run at once, the fifth waits for one of them.
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(pool.einreihen(Auftraggeber::nutzer, [&] {
      tor.warten();
      fertig.plus_eins();
    }));
  }
  ASSERT_TRUE(tor.warte_auf_wartende(4));
  EXPECT_EQ(pool.gestartet(), 4u);
  tor.oeffnen();
  ASSERT_TRUE(fertig.warte_auf(5));
  EXPECT_EQ(pool.gestartet(), 4u);
  EXPECT_LE(thread_anzahl(), vorher + 4);
}

TEST(ArbeitsPoolTest, PluginsUeberDerGrenzeWerdenAbgewiesen) {
  ArbeitsPool pool({.threads = 2, .plugin_gleichzeitig = 1, .plugin_hoechstens = 5});
  Tor tor;
  Zaehler fertig;
  const auto arbeit = [&] {
    tor.warten();
    fertig.plus_eins();
  };
  // One runs and four wait: the bound counts both.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(pool.einreihen(Auftraggeber::plugin, arbeit)) << i;
  EXPECT_FALSE(pool.einreihen(Auftraggeber::plugin, arbeit));
  EXPECT_FALSE(pool.einreihen(Auftraggeber::plugin, arbeit));
  // The user's work is never refused.
  for (int i = 0; i < 20; ++i) EXPECT_TRUE(pool.einreihen(Auftraggeber::nutzer, arbeit));
  tor.oeffnen();
  ASSERT_TRUE(fertig.warte_auf(25));
  // Finished calls free their places again.
  EXPECT_TRUE(pool.einreihen(Auftraggeber::plugin, arbeit));
  ASSERT_TRUE(fertig.warte_auf(26));
}

TEST(ArbeitsPoolTest, NutzerarbeitLaeuftNebenBelegtemPluginAnteil) {
  ArbeitsPool pool({.threads = 4, .plugin_gleichzeitig = 2, .plugin_hoechstens = 100});
  Tor plugin_tor;
  std::atomic<int> plugin_laufend{0};
  std::atomic<int> plugin_hoechstens{0};
  Zaehler plugin_fertig;
  // Slow plug-in calls: more than the share, all held at the gate.
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(pool.einreihen(Auftraggeber::plugin, [&] {
      const int jetzt = ++plugin_laufend;
      int bisher = plugin_hoechstens.load();
      while (jetzt > bisher && !plugin_hoechstens.compare_exchange_weak(bisher, jetzt)) {
      }
      plugin_tor.warten();
      --plugin_laufend;
      plugin_fertig.plus_eins();
    }));
  }
  ASSERT_TRUE(plugin_tor.warte_auf_wartende(2));
  // The user's work finds a free worker although ten plug-in calls are still
  // open; had the plug-ins taken every worker, it would never run.
  Zaehler nutzer_fertig;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(pool.einreihen(Auftraggeber::nutzer, [&] { nutzer_fertig.plus_eins(); }));
  }
  ASSERT_TRUE(nutzer_fertig.warte_auf(5));
  EXPECT_EQ(plugin_fertig.wert(), 0u);
  EXPECT_EQ(plugin_tor.wartende(), 2u);
  plugin_tor.oeffnen();
  ASSERT_TRUE(plugin_fertig.warte_auf(10));
  EXPECT_EQ(plugin_hoechstens.load(), 2);
}

TEST(ArbeitsPoolTest, EndeVerwirftWartendeArbeitUndWartetAufLaufende) {
  auto pool = std::make_unique<ArbeitsPool>(PoolGroessen{.threads = 1, .plugin_gleichzeitig = 1});
  Tor tor;
  std::atomic<int> gelaufen{0};
  ASSERT_TRUE(pool->einreihen(Auftraggeber::nutzer, [&] {
    tor.warten();
    ++gelaufen;
  }));
  ASSERT_TRUE(tor.warte_auf_wartende(1));
  // Queued work holds a share of something; dropping it must release it.
  auto anteil = std::make_shared<int>(0);
  std::weak_ptr<int> beobachter = anteil;
  for (int i = 0; i < 100; ++i) {
    const Auftraggeber von = i % 2 ? Auftraggeber::nutzer : Auftraggeber::plugin;
    ASSERT_TRUE(pool->einreihen(von, [&gelaufen, anteil] { ++gelaufen; }));
  }
  anteil.reset();

  // The pool ends while its one worker is still busy: from then on it takes
  // nothing more, and the end waits for the running work.
  ArbeitsPool* roh = pool.get();
  std::thread ende([&] { pool.reset(); });
  while (roh->einreihen(Auftraggeber::nutzer, [&] { ++gelaufen; })) std::this_thread::yield();
  tor.oeffnen();
  ende.join();
  EXPECT_EQ(gelaufen.load(), 1);
  EXPECT_TRUE(beobachter.expired());
}

#ifdef __GLIBC__
// The workers carry their role's name, by which the scenario benchmark tells
// their share of the process's CPU from the other threads'.
TEST(ArbeitsPoolTest, ArbeiterTragenIhrenNamen) {
  ArbeitsPool pool({.threads = 2, .plugin_gleichzeitig = 1});
  std::promise<std::string> name;
  ASSERT_TRUE(pool.einreihen(Auftraggeber::nutzer, [&name] {
    char puffer[16] = {};
    pthread_getname_np(pthread_self(), puffer, sizeof puffer);
    name.set_value(puffer);
  }));
  EXPECT_EQ(name.get_future().get(), "tandrel-pool");
}
#endif

}  // namespace
}  // namespace tandrel::test
