// Start-up of the console against a comparable pure Tcl/Tk window (a wish
// script, start_tcl.tcl): the time from starting the process until its
// top-level window is mapped, and the private memory (RssAnon) once it has
// settled. Both run in turns on the same display, several rounds; the
// medians and their ratios are printed.
//
//   start_bench SKRIPT [RUNDEN] [--ohne-schluessel]    (SKRIPT: path of start_tcl.tcl)
//
// The console starts with a saved key and an address where nothing listens,
// so its poller runs as it would beside a service that is not reachable yet;
// --ohne-schluessel starts it as on a first run, with an idle poller.

#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "files/token_datei.hpp"
#include "support/temp_home.hpp"

extern char** environ;

using Uhr = std::chrono::steady_clock;

namespace {

struct Ergebnis {
  double bis_fenster_ms = 0;
  long rss_anon_kib = 0;
};

long status_wert(pid_t pid, const char* feld) {
  std::ifstream datei("/proc/" + std::to_string(pid) + "/status");
  std::string zeile;
  const std::size_t laenge = std::strlen(feld);
  while (std::getline(datei, zeile)) {
    if (zeile.compare(0, laenge, feld) == 0 && zeile.size() > laenge && zeile[laenge] == ':') {
      return std::atol(zeile.c_str() + laenge + 1);
    }
  }
  return -1;
}

// Waits for the next top-level window to be mapped; false after max.
bool warte_auf_abbildung(Display* anzeige, std::chrono::milliseconds max) {
  const auto ende = Uhr::now() + max;
  const Window wurzel = DefaultRootWindow(anzeige);
  for (;;) {
    while (XPending(anzeige) > 0) {
      XEvent ereignis;
      XNextEvent(anzeige, &ereignis);
      if (ereignis.type == MapNotify && ereignis.xmap.event == wurzel && !ereignis.xmap.override_redirect) return true;
    }
    const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(ende - Uhr::now()).count();
    if (rest <= 0) return false;
    pollfd pfd{ConnectionNumber(anzeige), POLLIN, 0};
    poll(&pfd, 1, static_cast<int>(rest));
  }
}

Ergebnis einmal(Display* anzeige, std::vector<std::string> argumente, const std::vector<std::string>& umgebung) {
  std::vector<char*> argv;
  for (std::string& a : argumente) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_texte(umgebung);
  for (char** e = environ; *e; ++e) {
    const std::string eintrag = *e;
    const std::string name = eintrag.substr(0, eintrag.find('='));
    bool ersetzt = std::any_of(umgebung.begin(), umgebung.end(),
                               [&](const std::string& u) { return u.compare(0, name.size() + 1, name + "=") == 0; });
    if (!ersetzt) env_texte.push_back(eintrag);
  }
  std::vector<char*> envp;
  for (std::string& e : env_texte) envp.push_back(e.data());
  envp.push_back(nullptr);

  XSync(anzeige, True);
  Ergebnis e;
  const auto start = Uhr::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) {
    std::fprintf(stderr, "%s lässt sich nicht starten\n", argv[0]);
    std::exit(1);
  }
  if (!warte_auf_abbildung(anzeige, std::chrono::seconds(20))) {
    std::fprintf(stderr, "%s zeigt kein Fenster\n", argv[0]);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    std::exit(1);
  }
  e.bis_fenster_ms = std::chrono::duration<double, std::milli>(Uhr::now() - start).count();
  // Once the first drawing and the first (refused) poll have passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  e.rss_anon_kib = status_wert(pid, "RssAnon");
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return e;
}

double median(std::vector<double> werte) {
  std::sort(werte.begin(), werte.end());
  return werte.empty() ? 0.0 : werte[werte.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "Aufruf: %s bench/start_tcl.tcl [RUNDEN] [--ohne-schluessel]\n", argv[0]);
    return 2;
  }
  const int runden = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
  const bool mit_schluessel = !(argc > 3 && std::strcmp(argv[3], "--ohne-schluessel") == 0);
  Display* anzeige = XOpenDisplay(nullptr);
  if (!anzeige) {
    std::fprintf(stderr, "keine Anzeige\n");
    return 1;
  }
  XSelectInput(anzeige, DefaultRootWindow(anzeige), SubstructureNotifyMask);

  tandrel::test::TempHome home;
  if (mit_schluessel) std::ofstream(tandrel::token_pfad(home.pfad())) << R"({"token": "bench-token"})";
  const std::vector<std::string> konsole = {TANDREL_CLIENT_EXE, "--api", "https://127.0.0.1:9/tandrel-api", "--basis",
                                            "https://127.0.0.1:9/tandrel"};
  const std::vector<std::string> wish = {"wish8.6", argv[1]};
  const std::vector<std::string> umgebung = {"HOME=" + home.pfad().string()};

  // One unmeasured start of each warms the file cache and the font cache.
  einmal(anzeige, konsole, umgebung);
  einmal(anzeige, wish, umgebung);
  std::vector<double> k_zeit, w_zeit, k_rss, w_rss;
  for (int i = 0; i < runden; ++i) {
    const Ergebnis k = einmal(anzeige, konsole, umgebung);
    const Ergebnis w = einmal(anzeige, wish, umgebung);
    k_zeit.push_back(k.bis_fenster_ms);
    w_zeit.push_back(w.bis_fenster_ms);
    k_rss.push_back(static_cast<double>(k.rss_anon_kib));
    w_rss.push_back(static_cast<double>(w.rss_anon_kib));
  }
  XCloseDisplay(anzeige);

  const double kz = median(k_zeit), wz = median(w_zeit), kr = median(k_rss), wr = median(w_rss);
  std::printf("Mediane aus %d Runden, Konsole und wish-Skript abwechselnd:\n", runden);
  std::printf("%-28s %10s %10s %8s\n", "", "Konsole", "wish", "Verh.");
  std::printf("%-28s %10.1f %10.1f %8.2f\n", "Start bis Fenster (ms)", kz, wz, kz / wz);
  std::printf("%-28s %10.0f %10.0f %8.2f\n", "RssAnon nach Start (KiB)", kr, wr, kr / wr);
  std::printf("ERGEBNIS start %.1f %.1f %.0f %.0f\n", kz, wz, kr, wr);
  return 0;
}
