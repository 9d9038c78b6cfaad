// How long the program takes to end after the window manager's close request
// while a poll pass, an order, a chat message, a plug-in's fetch_async, the
// key list and the update download all hang on the service, and the history's
// writer has nothing waiting. Runs the test program several times and prints
// the median and the longest time against the target of half a second.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "files/token_datei.hpp"
#include "support/dateien.hpp"
#include "support/plugin_ordner.hpp"
#include "support/temp_home.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"
#include "support/x_fenster.hpp"

using namespace tandrel;
using namespace std::chrono_literals;
using Uhr = std::chrono::steady_clock;

namespace {

constexpr int RUNDEN = 10;
constexpr auto ZIEL = 500ms;

// One run; the time from the close request to the end of the process, or a
// negative value when the run failed.
double einmal_schliessen() {
  test::TestServer server;
  const std::vector<std::pair<std::string, std::string>> haengend = {
      {"GET", "/tandrel-api/status"},  {"POST", "/tandrel-api/auftrag"}, {"POST", "/tandrel-api/chat"},
      {"GET", "/tandrel-api/langsam"}, {"GET", "/tandrel-api/keys"},     {"GET", "/tandrel/TandrelClient"},
  };
  for (const auto& [methode, pfad] : haengend) server.setze(methode, pfad, {.body = "{}", .verzoegerung = 60s});
  test::TempHome home;
  std::ofstream(token_pfad(home.pfad())) << R"({"token": "tok"})";
  test::plugin_anlegen(home.pfad(), "p",
                       "proc build {parent ctx} {\n"
                       "  {*}[dict get $ctx fetch_async] langsam [list set ::antwort]\n"
                       "}\n");
  const std::string api = server.basis_url() + "/tandrel-api";
  const std::string basis = server.basis_url() + "/tandrel";
  const std::string ca = test::test_zertifikate().ca_pem.string();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(TANDREL_TESTPROGRAMM_EXE, TANDREL_TESTPROGRAMM_EXE, api.c_str(), basis.c_str(), ca.c_str(),
          home.pfad().c_str(), "last", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;

  const auto alle_da = [&] {
    const auto anfragen = server.anfragen();
    return std::all_of(haengend.begin(), haengend.end(), [&](const auto& h) {
      return std::any_of(anfragen.begin(), anfragen.end(),
                         [&](const test::Anfrage& a) { return a.methode == h.first && a.pfad == h.second; });
    });
  };
  const auto frist = Uhr::now() + 30s;
  while (!alle_da() && Uhr::now() < frist) std::this_thread::sleep_for(5ms);
  double ms = -1;
  if (alle_da() && test::schliessen_anfordern("Tandrelprobe", 15s, "tandrelprobe")) {
    const auto start = Uhr::now();
    int status = 0;
    while (Uhr::now() < start + 20s) {
      if (waitpid(pid, &status, WNOHANG) == pid) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
          ms = std::chrono::duration<double, std::milli>(Uhr::now() - start).count();
        }
        return ms;
      }
      std::this_thread::sleep_for(1ms);
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

}  // namespace

int main() {
  std::vector<double> zeiten;
  for (int i = 0; i < RUNDEN; ++i) {
    const double ms = einmal_schliessen();
    if (ms < 0) {
      std::printf("Lauf %d fehlgeschlagen\n", i + 1);
      return 1;
    }
    zeiten.push_back(ms);
  }
  std::sort(zeiten.begin(), zeiten.end());
  const double median = zeiten[zeiten.size() / 2];
  std::printf("Schließen unter Last (%d Läufe): Median %.1f ms, längstes %.1f ms, Ziel unter %lld ms: %s\n", RUNDEN,
              median, zeiten.back(), static_cast<long long>(ZIEL.count()),
              zeiten.back() < ZIEL.count() ? "erreicht" : "verfehlt");
  std::printf("ERGEBNIS schliessen %.1f %.1f\n", median, zeiten.back());
  return 0;
}
