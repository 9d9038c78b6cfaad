// The program as it ships, measured from outside: a copy of the Release
// executable with its module folder (the shipped NOTIZEN plug-in active, and
// beside it the measuring plug-in bench/szenario_messung.tcl, added as a user
// adds one), its own home with a token, the tab BELEGSCHAFT shown (Ctrl+3,
// pressed through xdotool), against the demo service with a pool of 20,000
// models. Side by side in the same window of time it measures:
//   - the longest gap of a 1 ms `after` chain in the console, and of the same
//     chain in an idle wish on the same display (in a window of its own after
//     the CPU's, since the chain costs a few per cent of a core itself);
//   - the CPU of the whole process (/proc/PID/stat) and of each thread role
//     (/proc/PID/task/*), and of curl fetching the same three documents at the
//     console's rate;
//   - the resident memory at the end of the window and its peak.
// Three variants: large documents that change at every request, the same
// documents unchanged, and the demo's normal live swarm.
//
//   szenario_bench [--vorlauf S] [--sekunden S] [--luecken S] [--varianten wechselnd,gleich,live]
//
// Runs on an X display (bench/run.sh gives it Xvfb).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "files/datei_zugriff.hpp"
#include "files/token_datei.hpp"
#include "json/json_text.hpp"
#include "support/temp_home.hpp"
#include "szenario_proc.hpp"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace tandrel;

namespace {

// The pass pause of the console's poller, which the curl anchor keeps too.
constexpr int PAUSE_S = 3;
constexpr const char* POOL = "20000";

struct Variante {
  std::string name;
  std::vector<std::string> dienst_optionen;
  std::string beschreibung;
};

const std::vector<Variante> VARIANTEN = {
    {"wechselnd", {"--gross-dokumente", "wechselnd"}, "große Dokumente, bei jeder Anfrage geändert"},
    {"gleich", {"--gross-dokumente", "gleich"}, "dieselben großen Dokumente, unverändert"},
    {"live", {}, "der normale Live-Schwarm des Demo-Dienstes"},
};

[[noreturn]] void abbruch(const std::string& text) {
  std::fprintf(stderr, "szenario_bench: %s\n", text.c_str());
  std::exit(1);
}

// The environment of this process with the given variables set anew (or,
// without "=", removed).
std::vector<std::string> umgebung_mit(const std::vector<std::string>& aenderungen) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string eintrag = *e;
    const std::string name = eintrag.substr(0, eintrag.find('='));
    const bool geaendert = std::any_of(aenderungen.begin(), aenderungen.end(),
                                       [&](const std::string& a) { return a.substr(0, a.find('=')) == name; });
    if (!geaendert) env.push_back(eintrag);
  }
  for (const std::string& a : aenderungen) {
    if (a.find('=') != std::string::npos) env.push_back(a);
  }
  return env;
}

// Starts a process in a process group of its own, its output into a file.
pid_t starten(std::vector<std::string> argumente, const std::vector<std::string>& umgebung, const fs::path& ausgabe) {
  std::vector<char*> argv;
  for (std::string& a : argumente) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_texte = umgebung;
  std::vector<char*> envp;
  for (std::string& e : env_texte) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t aktionen;
  posix_spawn_file_actions_init(&aktionen);
  posix_spawn_file_actions_addopen(&aktionen, STDOUT_FILENO, ausgabe.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&aktionen, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attribute;
  posix_spawnattr_init(&attribute);
  posix_spawnattr_setflags(&attribute, POSIX_SPAWN_SETPGROUP);
  posix_spawnattr_setpgroup(&attribute, 0);
  pid_t pid = 0;
  const int fehler = posix_spawnp(&pid, argv[0], &aktionen, &attribute, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&aktionen);
  posix_spawnattr_destroy(&attribute);
  if (fehler != 0) abbruch(argumente[0] + " lässt sich nicht starten: " + std::strerror(fehler));
  return pid;
}

// Ends the process group that starten made, and waits for its leader.
void beenden(pid_t pid, int signal_nummer = SIGKILL) {
  if (pid <= 0) return;
  kill(-pid, signal_nummer);
  waitpid(pid, nullptr, 0);
}

// Runs a short helper (xdotool) and returns its output; the words are fixed or numbers.
std::string ausgabe_von(const std::string& befehl) {
  std::string text;
  if (FILE* rohr = popen(befehl.c_str(), "r")) {
    char puffer[256];
    while (std::fgets(puffer, sizeof puffer, rohr)) text += puffer;
    pclose(rohr);
  }
  return text;
}

std::string lesen(const fs::path& datei) { return datei_lesen_begrenzt(datei, 1u << 20).value_or(""); }

void schreiben(const fs::path& datei, const std::string& inhalt) {
  std::ofstream aus(datei, std::ios::binary | std::ios::trunc);
  aus << inhalt;
  if (!aus) abbruch(datei.string() + " ist nicht schreibbar");
}

struct Dienst {
  pid_t pid = 0;
  int port = 0;
  std::string token;
  std::string ca;
};

Dienst dienst_starten(const fs::path& ordner, const Variante& v) {
  Dienst d;
  const fs::path daten = ordner / "dienst";
  std::vector<std::string> argumente = {TANDREL_DEMO_EXE, "--daten", daten.string(), "--pool", POOL};
  argumente.insert(argumente.end(), v.dienst_optionen.begin(), v.dienst_optionen.end());
  d.pid = starten(argumente, umgebung_mit({}), ordner / "dienst.log");
  for (int i = 0; i < 600; ++i) {
    const auto inhalt = json_lesen(lesen(daten / "dienst.json"));
    if (inhalt && inhalt->is_object() && inhalt->contains("port")) {
      d.port = inhalt->at("port").get<int>();
      d.token = inhalt->at("token").get<std::string>();
      d.ca = inhalt->at("ca").get<std::string>();
      return d;
    }
    std::this_thread::sleep_for(50ms);
  }
  abbruch("der Demo-Dienst meldet sich nicht: " + lesen(ordner / "dienst.log"));
}

// The program's folder as a user has it: the executable, the shipped module
// folder, and the measuring plug-in added to it and to the activation list.
fs::path programm_bereitstellen(const fs::path& ordner) {
  const fs::path app = ordner / "app";
  fs::create_directories(app);
  fs::copy_file(TANDREL_CLIENT_EXE, app / "tandrel-client");
  fs::copy(fs::path(TANDREL_QUELLEN) / "module", app / "module", fs::copy_options::recursive);
  fs::create_directories(app / "module" / "messung");
  fs::copy_file(fs::path(TANDREL_QUELLEN) / "bench" / "szenario_messung.tcl",
                app / "module" / "messung" / "plugin.tcl");
  const auto aktiv = json_lesen(lesen(app / "module" / "plugins_aktiv.json"));
  if (!aktiv || !aktiv->contains("aktiv") || !aktiv->at("aktiv").is_array()) abbruch("plugins_aktiv.json unlesbar");
  Json neu = *aktiv;
  neu["aktiv"].push_back("messung");
  schreiben(app / "module" / "plugins_aktiv.json", json_schreiben(neu));
  return app;
}

// The longest gap and the count of gaps over 16 ms in the seconds [von, bis).
struct Luecken {
  double laengste_ms = -1;
  long ueber_16 = 0;
};

Luecken luecken_lesen(const fs::path& datei, long von, long bis) {
  Luecken l;
  std::istringstream zeilen(lesen(datei));
  long sekunde = 0, laengste_us = 0, ueber = 0;
  while (zeilen >> sekunde >> laengste_us >> ueber) {
    if (sekunde < von || sekunde >= bis) continue;
    l.laengste_ms = std::max(l.laengste_ms, static_cast<double>(laengste_us) / 1000.0);
    l.ueber_16 += ueber;
  }
  return l;
}

struct Rollen {
  double ui = 0, poller = 0, verlauf = 0, pool = 0, andere = 0;
};

// Each thread's share by its role; what is left of the whole process (other
// threads, threads that ended within the window) counts as "andere".
Rollen rollen_teilen(pid_t pid, const std::map<long, bench::FadenStand>& vorher,
                     const std::map<long, bench::FadenStand>& nachher, long long ganz) {
  Rollen r;
  long long zugeordnet = 0;
  for (const auto& [tid, stand] : nachher) {
    const auto alt = vorher.find(tid);
    const long long ticks = stand.ticks - (alt == vorher.end() ? 0 : alt->second.ticks);
    double* ziel = nullptr;
    if (tid == pid) {
      ziel = &r.ui;
    } else if (stand.name == "tandrel-poller") {
      ziel = &r.poller;
    } else if (stand.name == "tandrel-verlauf") {
      ziel = &r.verlauf;
    } else if (stand.name == "tandrel-pool") {
      ziel = &r.pool;
    }
    if (!ziel) continue;
    *ziel += static_cast<double>(ticks);
    zugeordnet += ticks;
  }
  r.andere = static_cast<double>(std::max(0LL, ganz - zugeordnet));
  return r;
}

double mb(long kib) { return static_cast<double>(kib) * 1024.0 / 1e6; }

double datei_mb(const fs::path& datei) {
  std::error_code fehler;
  const auto groesse = fs::file_size(datei, fehler);
  return fehler ? 0.0 : static_cast<double>(groesse) / 1e6;
}

void variante_messen(const Variante& v, int vorlauf_s, int mess_s, int luecken_s) {
  test::TempHome tmp;
  const fs::path ordner = tmp.pfad();
  const Dienst dienst = dienst_starten(ordner, v);
  const std::string api = "https://127.0.0.1:" + std::to_string(dienst.port) + "/tandrel-api";
  const std::string basis = "https://127.0.0.1:" + std::to_string(dienst.port) + "/tandrel";

  const fs::path app = programm_bereitstellen(ordner);
  const fs::path home = ordner / "home";
  fs::create_directories(home);
  schreiben(token_pfad(home), json_schreiben(Json{{"token", dienst.token}}));
  const std::vector<std::string> env = umgebung_mit({"HOME=" + home.string(), "XDG_DATA_HOME"});

  // The anchor chain in an idle wish, started first so that the console's window gets the focus after it.
  const fs::path wish_ordner = ordner / "wish";
  fs::create_directories(wish_ordner);
  fs::copy_file(fs::path(TANDREL_QUELLEN) / "bench" / "szenario_messung.tcl", wish_ordner / "plugin.tcl");
  const pid_t wish = starten(
      {"wish8.6", std::string(TANDREL_QUELLEN) + "/bench/szenario_wish.tcl", (wish_ordner / "plugin.tcl").string()},
      env, ordner / "wish.log");

  const pid_t konsole =
      starten({(app / "tandrel-client").string(), "--api", api, "--basis", basis, "--ca-datei", dienst.ca}, env,
              ordner / "konsole.log");
  const std::string fenster = ausgabe_von("timeout 30 xdotool search --sync --name Schwarm-Konsole 2>/dev/null");
  const std::string erstes = fenster.substr(0, fenster.find('\n'));
  if (erstes.empty() || erstes.find_first_not_of("0123456789") != std::string::npos) {
    abbruch("die Konsole zeigt kein Fenster: " + lesen(ordner / "konsole.log"));
  }
  // BELEGSCHAFT, as a user shows it: the window takes the focus, then Ctrl+3.
  ausgabe_von("xdotool windowfocus --sync " + erstes + " key --clearmodifiers ctrl+3 2>&1");

  // curl at the console's rate: the three documents, then the pass pause. Its
  // header file keeps the token off the command line.
  schreiben(ordner / "kopf.txt", "X-Token: " + dienst.token + "\n");
  std::string schleife = "while :; do curl -s --cacert '" + dienst.ca + "' -H @'" + (ordner / "kopf.txt").string() +
                         "' -w '%{size_download}\\n'";
  for (const char* pfad : {"/status", "/autobahn", "/belegschaft"}) schleife += " -o /dev/null '" + api + pfad + "'";
  schleife += " >> '" + (ordner / "curl.txt").string() + "'; sleep " + std::to_string(PAUSE_S) + "; done";
  const pid_t curl = starten({"sh", "-c", schleife}, env, ordner / "curl.log");

  std::this_thread::sleep_for(std::chrono::seconds(vorlauf_s));
  if (waitpid(konsole, nullptr, WNOHANG) != 0) abbruch("die Konsole ist beendet: " + lesen(ordner / "konsole.log"));

  // First the CPU, without the chains (which cost a few per cent themselves),
  // then the gaps with them; the memory over both windows.
  const auto start = std::chrono::steady_clock::now();
  const bench::CpuStand k0 = bench::prozess_cpu(konsole), c0 = bench::prozess_cpu(curl);
  const auto faeden0 = bench::faeden_cpu(konsole);
  long rss_hoechst = 0;
  for (int s = 0; s < mess_s; ++s) {
    std::this_thread::sleep_until(start + std::chrono::seconds(s + 1));
    rss_hoechst = std::max(rss_hoechst, bench::status_kib(konsole, "VmRSS"));
  }
  const bench::CpuStand k1 = bench::prozess_cpu(konsole), c1 = bench::prozess_cpu(curl);
  const auto faeden1 = bench::faeden_cpu(konsole);
  const double wand_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  schreiben(app / "module" / "messung" / "kette", "");
  schreiben(wish_ordner / "kette", "");
  // The chains look for their file once a second; the gaps count from the next whole second on.
  std::this_thread::sleep_for(1500ms);
  const auto ab = std::chrono::ceil<std::chrono::seconds>(std::chrono::system_clock::now());
  std::this_thread::sleep_until(ab);
  const long von = std::chrono::duration_cast<std::chrono::seconds>(ab.time_since_epoch()).count();
  const long bis = von + luecken_s;
  const bench::CpuStand w0 = bench::prozess_cpu(wish);
  const auto w_start = std::chrono::steady_clock::now();
  for (int s = 0; s < luecken_s; ++s) {
    std::this_thread::sleep_until(ab + std::chrono::seconds(s + 1));
    rss_hoechst = std::max(rss_hoechst, bench::status_kib(konsole, "VmRSS"));
  }
  const bench::CpuStand w1 = bench::prozess_cpu(wish);
  const double w_wand_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - w_start).count();
  const long rss = bench::status_kib(konsole, "VmRSS"), spitze = bench::status_kib(konsole, "VmHWM");
  std::this_thread::sleep_for(1200ms);  // the chains write the last second of the window

  const Luecken k_luecken = luecken_lesen(app / "module" / "messung" / "luecken.txt", von, bis);
  const Luecken w_luecken = luecken_lesen(wish_ordner / "luecken.txt", von, bis);
  beenden(curl);
  beenden(konsole);
  beenden(wish);
  beenden(dienst.pid, SIGTERM);

  const double tps = bench::ticks_pro_sekunde();
  const auto anteil = [&](double ticks) { return 100.0 * ticks / tps / wand_s; };
  const long long k_ticks = k1.eigene - k0.eigene;
  const Rollen r = rollen_teilen(konsole, faeden0, faeden1, k_ticks);
  // The loop's shell and every curl it waited for.
  const double c_ticks = static_cast<double>((c1.eigene + c1.kinder) - (c0.eigene + c0.kinder));
  // What the chain itself costs a process that does nothing else.
  const double w_anteil = 100.0 * static_cast<double>(w1.eigene - w0.eigene) / tps / w_wand_s;

  std::vector<long> groessen;
  std::istringstream zeilen(lesen(ordner / "curl.txt"));
  for (long g = 0; zeilen >> g;) groessen.push_back(g);
  const fs::path verlauf = home / ".local/share/tandrel-client/verlauf.sqlite3";
  const fs::path verlauf_wal = home / ".local/share/tandrel-client/verlauf.sqlite3-wal";

  std::printf("== Variante %s: %s, Pool %s Modelle\n", v.name.c_str(), v.beschreibung.c_str(), POOL);
  if (groessen.size() >= 3) {
    const std::size_t n = groessen.size();
    std::printf("Dokumente: status %.2f MB, autobahn %.2f MB, belegschaft %.2f MB\n", groessen[n - 3] / 1e6,
                groessen[n - 2] / 1e6, groessen[n - 1] / 1e6);
  }
  std::printf("Nach %d s Vorlauf: CPU über %.1f s, dann die Lücken über %d s\n", vorlauf_s, wand_s, luecken_s);
  std::printf("Längste Lücke der 1-ms-Kette: Konsole %.1f ms (%ld Lücken > 16 ms), leerer wish %.1f ms (%ld)\n",
              k_luecken.laengste_ms, k_luecken.ueber_16, w_luecken.laengste_ms, w_luecken.ueber_16);
  std::printf(
      "CPU des ganzen Prozesses: %.2f %% eines Kerns (UI %.2f, Poller %.2f, Verlauf %.2f, Pool %.2f, andere %.2f);"
      " curl %.2f %%; der leere wish mit der Kette %.2f %%\n",
      anteil(static_cast<double>(k_ticks)), anteil(r.ui), anteil(r.poller), anteil(r.verlauf), anteil(r.pool),
      anteil(r.andere), anteil(c_ticks), w_anteil);
  std::printf("RSS: %.1f MB am Ende, %.1f MB höchstens im Fenster, Spitze (VmHWM) %.1f MB\n", mb(rss), mb(rss_hoechst),
              mb(spitze));
  std::printf("Verlauf-Datei: %.1f MB, WAL %.1f MB\n", datei_mb(verlauf), datei_mb(verlauf_wal));
  std::printf("ERGEBNIS szenario %s %.1f %.1f %.2f %.2f %.1f %.1f %.2f %.2f %.2f %.2f %.2f %ld %ld %.2f\n",
              v.name.c_str(), k_luecken.laengste_ms, w_luecken.laengste_ms, anteil(static_cast<double>(k_ticks)),
              anteil(c_ticks), mb(rss), mb(spitze), anteil(r.ui), anteil(r.poller), anteil(r.verlauf), anteil(r.pool),
              anteil(r.andere), k_luecken.ueber_16, w_luecken.ueber_16, w_anteil);
  std::fflush(stdout);
  // Without a recorded run the console never read a status: the figures would say nothing.
  if (!fs::exists(verlauf)) abbruch("kein Verlauf aufgezeichnet: die Konsole hat nichts abgerufen");
  if (k_luecken.laengste_ms < 0 || w_luecken.laengste_ms < 0) abbruch("eine Messkette hat nichts geschrieben");
}

}  // namespace

int main(int argc, char** argv) {
  int vorlauf_s = 10, mess_s = 30, luecken_s = 15;
  std::string auswahl = "wechselnd,gleich,live";
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    if (name == "--vorlauf") {
      vorlauf_s = std::max(1, std::atoi(argv[i + 1]));
    } else if (name == "--sekunden") {
      mess_s = std::max(3, std::atoi(argv[i + 1]));
    } else if (name == "--luecken") {
      luecken_s = std::max(3, std::atoi(argv[i + 1]));
    } else if (name == "--varianten") {
      auswahl = argv[i + 1];
    } else {
      std::fprintf(stderr,
                   "Aufruf: %s [--vorlauf S] [--sekunden S] [--luecken S] [--varianten wechselnd,gleich,live]\n",
                   argv[0]);
      return 2;
    }
  }
  if (!std::getenv("DISPLAY")) abbruch("keine Anzeige (DISPLAY)");
  signal(SIGPIPE, SIG_IGN);
  for (const Variante& v : VARIANTEN) {
    if (("," + auswahl + ",").find("," + v.name + ",") != std::string::npos)
      variante_messen(v, vorlauf_s, mess_s, luecken_s);
  }
  return 0;
}
