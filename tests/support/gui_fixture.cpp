#include "support/gui_fixture.hpp"
#include "ui/arbeits_pool.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tandrel::test {

bool warte_bis(tk::TkLayer& tk, const std::function<bool()>& pred, std::chrono::milliseconds hoechstens) {
  auto ende = std::chrono::steady_clock::now() + hoechstens;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > ende) return false;
    tk.verarbeite_ereignisse();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// A class of their own keeps the test windows apart from the real program's,
// which a test looks for by its class "Tandrel".
void TkTest::SetUp() { tk = tk::TkLayer::starten("tandreltest"); }
void TkTest::TearDown() { tk.reset(); }

TclAusgang TkTest::fangen(const tk::Woerter& befehl) {
  TclAusgang a;
  a.code = std::stoi(tk->rufe({"catch", tk::Wort::liste(befehl), "::test_ergebnis", "::test_optionen"}));
  a.ergebnis = tk->rufe({"set", "::test_ergebnis"});
  if (a.code == 1) a.fehlercode = tk->rufe({"dict", "get", tk->rufe({"set", "::test_optionen"}), "-errorcode"});
  return a;
}

void ClientTest::SetUp() {
  TkTest::SetUp();
  konfig.api = "https://127.0.0.1:9/tandrel-api";
  konfig.basis = "https://127.0.0.1:9/tandrel";
  konfig.home = home.pfad();
  konfig.ressourcen = home.pfad();
  // Never the desktop's notifications; tests that want them bring a private bus.
  konfig.bus_adresse = std::string();
  // A tick updates every view at once however loaded the machine is; tests
  // of the split into turns set a share of their own.
  konfig.tick_anteil = std::chrono::hours(1);
}

void ClientTest::TearDown() {
  app.reset();
  TkTest::TearDown();
}

void ClientTest::starten() {
  app = std::make_unique<TandrelClient>(*tk, konfig);
  tk->rufe({"update"});
}

std::string ClientTest::pack_wert(const std::string& w, const std::string& option) {
  std::vector<std::string> info = tk->rufe_liste({"pack", "info", w});
  for (std::size_t i = 0; i + 1 < info.size(); i += 2) {
    if (info[i] == option) return info[i + 1];
  }
  return "<fehlt>";
}

void ClientTest::ereignis(const std::string& w, const tk::Woerter& ereignis_und_optionen) {
  tk::Woerter aufruf{"event", "generate", w};
  aufruf.insert(aufruf.end(), ereignis_und_optionen.begin(), ereignis_und_optionen.end());
  tk->rufe(aufruf);
  tk->verarbeite_ereignisse();
}

void ClientTest::taste(const std::string& w, const char* taste) {
  tk->rufe({"focus", "-force", w});
  ASSERT_TRUE(warte_bis(*tk, [&] { return tk->rufe({"focus"}) == w; })) << "kein Fokus auf " << w;
  ereignis(w, {taste});
}

bool ClientTest::arbeit_abwarten() {
  ArbeitsPool& pool = *app->arbeitspool;
  const std::size_t n = pool.groessen().threads;
  struct Sammelpunkt {
    std::mutex mutex;
    std::condition_variable cv;
    std::size_t da = 0;
    bool los = false;
  };
  for (int runde = 0; runde < 2; ++runde) {
    // Plug-in calls wait in a queue of their own, behind the user's work: a
    // job queued behind them runs once a worker has taken each of them.
    auto plugin_punkt = std::make_shared<Sammelpunkt>();
    if (!pool.einreihen(Auftraggeber::plugin, [plugin_punkt] {
          std::lock_guard<std::mutex> sperre(plugin_punkt->mutex);
          plugin_punkt->da = 1;
          plugin_punkt->cv.notify_all();
        })) {
      return false;
    }
    {
      std::unique_lock<std::mutex> sperre(plugin_punkt->mutex);
      if (!plugin_punkt->cv.wait_for(sperre, std::chrono::seconds(20), [&] { return plugin_punkt->da == 1; })) {
        return false;
      }
    }
    // One waiting job per worker: they all run only when no other work holds a
    // worker, and they hold every worker until all of them have started.
    auto punkt = std::make_shared<Sammelpunkt>();
    for (std::size_t i = 0; i < n; ++i) {
      if (!pool.einreihen(Auftraggeber::nutzer, [punkt] {
            std::unique_lock<std::mutex> sperre(punkt->mutex);
            ++punkt->da;
            punkt->cv.notify_all();
            punkt->cv.wait(sperre, [&] { return punkt->los; });
          })) {
        return false;
      }
    }
    bool alle = false;
    {
      std::unique_lock<std::mutex> sperre(punkt->mutex);
      alle = punkt->cv.wait_for(sperre, std::chrono::seconds(20), [&] { return punkt->da == n; });
      punkt->los = true;
    }
    punkt->cv.notify_all();
    if (!alle) return false;
    tk->verarbeite_ereignisse();
  }
  return true;
}

}  // namespace tandrel::test
