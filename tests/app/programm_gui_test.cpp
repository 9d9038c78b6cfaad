// The real program, started as its own process: the window manager's close
// request ends it at once.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include <fstream>

#include "json/json_text.hpp"
#include "files/token_datei.hpp"
#include "history/verlauf_speicher.hpp"
#include "support/dateien.hpp"
#include "support/gui_fixture.hpp"
#include "support/plugin_ordner.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"
#include "support/x_fenster.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

pid_t programm_starten(const std::filesystem::path& home) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home.c_str(), 1);
    // No session bus: a run decided meanwhile never notifies the tester's desktop.
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("XDG_RUNTIME_DIR");
    // The run history goes under HOME, never into the tester's data folder.
    unsetenv("XDG_DATA_HOME");
    execl(TANDREL_CLIENT_EXE, TANDREL_CLIENT_EXE, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// The same program, pointed at a test server. With art "last", it starts an
// order, a chat message and the update download at once; with "verlauf", it
// records the history and closes once the first run has arrived (see
// tests/programm/testprogramm_main.cpp). With fehler_datei, its standard error
// goes there.
pid_t testprogramm_starten(const TestServer& server, const std::filesystem::path& home, const char* art = nullptr,
                           const std::filesystem::path& fehler_datei = {}) {
  std::string api = server.basis_url() + "/tandrel-api";
  std::string basis = server.basis_url() + "/tandrel";
  std::string ca = test_zertifikate().ca_pem.string();
  pid_t pid = fork();
  if (pid == 0) {
    if (!fehler_datei.empty()) {
      const int fd = open(fehler_datei.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fd >= 0) dup2(fd, 2);
    }
    execl(TANDREL_TESTPROGRAMM_EXE, TANDREL_TESTPROGRAMM_EXE, api.c_str(), basis.c_str(), ca.c_str(), home.c_str(),
          art, static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

long long ms_seit(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

// Waits for the process; returns its wait status, or -1 when it is still running.
int warte_auf_ende(pid_t pid, std::chrono::milliseconds hoechstens) {
  auto ende = std::chrono::steady_clock::now() + hoechstens;
  int status = 0;
  while (std::chrono::steady_clock::now() < ende) {
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(5ms);
  }
  return -1;
}

// Kills the program if a test ends before it did.
struct ProzessWaechter {
  pid_t pid;
  bool beendet = false;
  ~ProzessWaechter() {
    if (!beendet && pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

TEST(ProgrammTest, SchliessenDesFenstersBeendetDenProzess) {
  TempHome home;
  ProzessWaechter prozess{programm_starten(home.pfad())};
  const pid_t pid = prozess.pid;
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(schliessen_anfordern("Tandrel", 15s)) << "Fenster erschien nicht";

  auto start = std::chrono::steady_clock::now();
  // A generous bound that only catches a hang; the time itself is measured by the benchmark.
  int status = warte_auf_ende(pid, 20s);
  prozess.beendet = status != -1;
  ASSERT_NE(status, -1) << "Prozess lief nach dem Schließen weiter";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::printf("beendet nach %lld ms\n", ms_seit(start));
}

TEST(ProgrammTest, SchliessenWaehrendDerDienstHaengtBeendetDenProzess) {
  TestServer server;
  // The poll pass's first request waits far longer than any test.
  server.setze("GET", "/tandrel-api/status", {.body = "{}", .verzoegerung = 60s});
  TempHome home;
  std::ofstream(token_pfad(home.pfad())) << R"({"token": "tok"})";
  ProzessWaechter prozess{testprogramm_starten(server, home.pfad())};
  ASSERT_GT(prozess.pid, 0);
  ASSERT_TRUE(server.warte_auf_anfragen(1, 15s)) << "kein Abruf";
  ASSERT_TRUE(schliessen_anfordern("Tandrelprobe", 15s)) << "Fenster erschien nicht";

  int status = warte_auf_ende(prozess.pid, 20s);
  prozess.beendet = status != -1;
  ASSERT_NE(status, -1) << "Prozess wartete auf den hängenden Abruf";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Closing while every kind of network work hangs on the service at once: the
// poll pass, an order, a chat message, a plug-in's fetch_async, the settings
// window's key list and the update download. The process ends by itself with
// status 0 and says nothing on standard error (no sanitizer report, no abort).
TEST(ProgrammTest, SchliessenUnterVollerLastBeendetDenProzessSauber) {
  TestServer server;
  const std::vector<std::pair<std::string, std::string>> haengend = {
      {"GET", "/tandrel-api/status"},  {"POST", "/tandrel-api/auftrag"}, {"POST", "/tandrel-api/chat"},
      {"GET", "/tandrel-api/langsam"}, {"GET", "/tandrel-api/keys"},     {"GET", "/tandrel/TandrelClient"},
  };
  for (const auto& [methode, pfad] : haengend) server.setze(methode, pfad, {.body = "{}", .verzoegerung = 60s});
  TempHome home;
  std::ofstream(token_pfad(home.pfad())) << R"({"token": "tok"})";
  plugin_anlegen(home.pfad(), "p",
                 "proc build {parent ctx} {\n"
                 "  {*}[dict get $ctx fetch_async] langsam [list set ::antwort]\n"
                 "}\n");
  const std::filesystem::path fehler = home.pfad() / "stderr.txt";
  ProzessWaechter prozess{testprogramm_starten(server, home.pfad(), "last", fehler)};
  ASSERT_GT(prozess.pid, 0);

  // Every one of them has reached the server and hangs there.
  const auto alle_da = [&] {
    const auto anfragen = server.anfragen();
    for (const auto& [methode, pfad] : haengend) {
      if (std::none_of(anfragen.begin(), anfragen.end(),
                       [&](const Anfrage& a) { return a.methode == methode && a.pfad == pfad; })) {
        return false;
      }
    }
    return true;
  };
  const auto ende_warten = std::chrono::steady_clock::now() + 30s;
  while (!alle_da() && std::chrono::steady_clock::now() < ende_warten) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(alle_da()) << "nicht alle Anfragen kamen an";
  // The main window, not the settings window open above it.
  ASSERT_TRUE(schliessen_anfordern("Tandrelprobe", 15s, "tandrelprobe")) << "Fenster erschien nicht";

  const auto start = std::chrono::steady_clock::now();
  // A generous bound that only catches a hang; the time itself is measured by the benchmark.
  const int status = warte_auf_ende(prozess.pid, 20s);
  prozess.beendet = status != -1;
  ASSERT_NE(status, -1) << "Prozess wartete auf die hängenden Anfragen";
  ASSERT_TRUE(WIFEXITED(status)) << "Signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(datei_inhalt(fehler), "");
  EXPECT_FALSE(std::filesystem::exists(home.pfad() / "exit_handler_lief")) << "C-Exit-Handler liefen";
  std::printf("beendet unter Last nach %lld ms\n", ms_seit(start));
}

// The window closes right after a run of 17 MB of texts has arrived: the
// history's writer gets its time at the end, so the run is in the file when
// the process has ended.
TEST(ProgrammTest, SchliessenGleichNachEinemGrossenLaufBehaeltIhn) {
  TestServer server;
  Json macher = Json::array();
  for (int i = 0; i < 4; ++i) {
    std::string text;
    while (text.size() < (17u << 20) / 4) text += "Abschnitt " + std::to_string(text.size()) + " des Werks. ";
    macher.push_back({{"city", "c" + std::to_string(i)}, {"status", "fertig"}, {"text", text}});
  }
  const Json lauf = {{"lauf", 42},
                     {"status", "done"},
                     {"mission", "Großer Lauf"},
                     {"macher", macher},
                     {"synthese", {{"city", "kimi"}, {"text", "Fertig.\nURTEIL: GO"}}}};
  server.setze_json("GET", "/tandrel-api/status", lauf.dump());
  // Without them the pass counts as failed and the run is not drawn.
  server.setze_json("GET", "/tandrel-api/autobahn", "{}");
  server.setze_json("GET", "/tandrel-api/belegschaft", "[]");
  TempHome home;
  std::ofstream(token_pfad(home.pfad())) << R"({"token": "tok"})";
  ProzessWaechter prozess{testprogramm_starten(server, home.pfad(), "verlauf")};
  ASSERT_GT(prozess.pid, 0);

  // A generous bound that only catches a hang; the time itself is measured by the benchmark.
  const int status = warte_auf_ende(prozess.pid, 100s);
  prozess.beendet = status != -1;
  ASSERT_NE(status, -1) << "Prozess lief weiter";
  ASSERT_TRUE(WIFEXITED(status)) << "Signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  const auto zugriff = VerlaufSpeicher::oeffnen_lesend(home.pfad() / "verlauf.sqlite3");
  ASSERT_TRUE(zugriff.speicher) << "kein Verlauf: " << zugriff.fehler;
  const auto zeilen = zugriff.speicher->neueste(10);
  ASSERT_EQ(zeilen.size(), 1u) << "der Lauf fehlt im Verlauf";
  // The run's number 42 as the history keys it, with its type.
  EXPECT_EQ(zeilen[0].lauf, "z:42");
  EXPECT_EQ(zeilen[0].urteil, "GO");
}

// A plug-in's `exit` while its calls hang on the service: the console closes
// as with its close button (the plug-in's <Destroy> binding runs) and the
// process ends with the plug-in's code, without C exit handlers pulling
// OpenSSL's state away from the workers still in a transfer (the test program
// leaves a file when they run).
TEST(ProgrammTest, ExitEinesPluginsSchliesstWieDerKnopf) {
  struct Fall {
    const char* name;
    // The build's last words; the 20 calls into the hanging service come before.
    std::string schluss;
    bool schliessen;  // the window manager asks to close, instead of the plug-in's own exit
    int code;
    bool vermerk;  // the <Destroy> binding writes its note
  };
  TempHome home;
  // Without a key the plug-in's calls would not go out at all.
  std::ofstream(token_pfad(home.pfad())) << R"({"token": "tok"})";
  const std::filesystem::path vermerk = home.pfad() / "zu.txt";
  const std::filesystem::path zeichen = home.pfad() / "jetzt";
  const std::string vermerk_schreiben =
      "bind $parent <Destroy> {+set f [open {" + vermerk.string() + "} w]; puts $f zu; close $f}\n";
  // The plug-in calls exit once the test has seen its calls reach the service.
  const auto auf_zeichen = [&](int code) {
    return "proc ::auf_zeichen {} {\n"
           "  if {[file exists {" +
           zeichen.string() + "}]} { exit " + std::to_string(code) +
           " }\n"
           "  after 20 ::auf_zeichen\n"
           "}\n"
           "::auf_zeichen";
  };
  const Fall faelle[] = {
      {"exit", vermerk_schreiben + auf_zeichen(3), false, 3, true},
      {"exit beim Schließen", "bind $parent <Destroy> {+exit 4}", true, 4, false},
      {"zweimal exit", vermerk_schreiben + "bind $parent <Destroy> {+exit 6}\n" + auf_zeichen(5), false, 6, true},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const std::filesystem::path exit_handler = home.pfad() / "exit_handler_lief";
    for (const auto& datei : {vermerk, zeichen, exit_handler}) std::filesystem::remove(datei);
    TestServer server;
    server.setze("GET", "/tandrel-api/langsam", {.body = "{}", .verzoegerung = 60s});
    // The poller's pass hangs at its first request, so it adds just one.
    server.setze("GET", "/tandrel-api/status", {.body = "{}", .verzoegerung = 60s});
    plugin_anlegen(home.pfad(), "p",
                   "proc build {parent ctx} {\n"
                   "  for {set i 0} {$i < 20} {incr i} {\n"
                   "    {*}[dict get $ctx fetch_async] langsam [list set ::antwort$i]\n"
                   "  }\n" +
                       f.schluss + "\n}\n");
    ProzessWaechter prozess{testprogramm_starten(server, home.pfad())};
    ASSERT_GT(prozess.pid, 0);
    ASSERT_TRUE(server.warte_auf_anfragen(5, 30s)) << "keine Aufrufe des Plugins";
    if (f.schliessen) {
      ASSERT_TRUE(schliessen_anfordern("Tandrelprobe", 15s)) << "Fenster erschien nicht";
    } else {
      datei_schreiben(zeichen, "");
    }

    const int status = warte_auf_ende(prozess.pid, 20s);
    prozess.beendet = status != -1;
    ASSERT_NE(status, -1) << "Prozess lief nach exit weiter";
    ASSERT_TRUE(WIFEXITED(status)) << "Signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), f.code);
    if (f.vermerk) {
      EXPECT_EQ(datei_inhalt(vermerk), "zu\n");
    }
    EXPECT_FALSE(std::filesystem::exists(exit_handler)) << "C-Exit-Handler liefen";
  }
}

}  // namespace
}  // namespace tandrel::test
