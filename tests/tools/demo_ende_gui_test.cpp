// The real console against the local demo service, end to end: the live
// swarm, the pool, an order and a chat message.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "files/token_datei.hpp"
#include "json/json_text.hpp"
#include "support/dateien.hpp"
#include "support/gui_fixture.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

class DemoEndeTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    const auto daten = dienst_ordner.pfad();
    pid_ = fork();
    if (pid_ == 0) {
      execl(TANDREL_DEMO_EXE, TANDREL_DEMO_EXE, "--daten", daten.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_GT(pid_, 0);
    const auto ende = std::chrono::steady_clock::now() + 20s;
    std::optional<Json> dienst;
    while (!dienst && std::chrono::steady_clock::now() < ende) {
      std::this_thread::sleep_for(50ms);
      dienst = json_lesen(datei_inhalt(daten / "dienst.json"));
    }
    ASSERT_TRUE(dienst) << "der Demo-Dienst meldete sich nicht";
    const std::string adresse = "https://127.0.0.1:" + std::to_string((*dienst)["port"].get<int>());
    konfig.api = adresse + "/tandrel-api";
    konfig.basis = adresse + "/tandrel";
    konfig.ca_datei = (*dienst)["ca"].get<std::string>();
    ASSERT_TRUE(token_speichern(token_pfad(konfig.home), (*dienst)["token"].get<std::string>()));
  }
  void TearDown() override {
    ClientTest::TearDown();
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  TempHome dienst_ordner;
  pid_t pid_ = -1;
};

TEST_F(DemoEndeTest, LiveSchwarmPoolAuftragUndChat) {
  // The test moves the refresh tick on once the first poll pass is in, instead
  // of waiting for the tick's own time.
  tk->uhr_anhalten();
  starten();
  ASSERT_TRUE(warte_bis(*tk, [&] {
    std::lock_guard<std::mutex> sperre(app->zustand->lock);
    const PollSnapshot& s = app->zustand->snapshot;
    return s.schwarm_data && s.ab_data && s.bel_data;
  }));
  tk->vorspulen(2500ms);
  // The status line names a run once the first poll pass has arrived.
  ASSERT_NE(cget(app->fenster().status, "-text").find("Lauf "), std::string::npos)
      << cget(app->fenster().status, "-text");
  EXPECT_EQ(cget(app->fenster().status, "-text").find("?"), std::string::npos) << cget(app->fenster().status, "-text");

  // The pool view counts live models.
  BelegschaftAnsicht& pool = app->belegschaft_ansicht();
  ASSERT_TRUE(warte_bis(*tk, [&] { return !pool.zaehler_zeile.empty(); }));
  EXPECT_FALSE(tk->rufe_liste({"winfo", "children", pool.zaehler_zeile}).empty());

  rufe({app->fenster().auftrag, "insert", 0, "Prüfe die Demo [ende] $zu {ende}"});
  app->_senden();
  ASSERT_TRUE(warte_bis(*tk, [&] { return cget(app->fenster().send_btn, "-state") == "normal"; }));
  EXPECT_EQ(cget(app->fenster().send_msg, "-text").rfind("in Queue (Platz ", 0), 0u)
      << cget(app->fenster().send_msg, "-text");

  ChatAnsicht& chat = app->chat_ansicht();
  rufe({chat._chat_entry, "insert", 0, "Hallo Schwarm"});
  chat._chat_senden();
  ASSERT_TRUE(warte_bis(
      *tk, [&] { return rufe({chat._chat_text, "get", "1.0", "end"}).find("Tandrel:") != std::string::npos; }))
      << rufe({chat._chat_text, "get", "1.0", "end"});
}

}  // namespace
}  // namespace tandrel::test
