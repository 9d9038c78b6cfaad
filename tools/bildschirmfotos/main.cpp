// Takes the README's screenshots: runs the console against a running service
// on the current display, first without a key (the first-run state), then
// types in the key as a new user would, waits for live data, and saves each
// core tab, the run's export and the settings window as a PNG (ImageMagick's import).
// Arguments: api basis ca-file home resources out-folder key-file; home must
// hold no token file, the key file holds the service's key.

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "app/programm.hpp"
#include "app/tandrel_client.hpp"
#include "commands/chat.hpp"
#include "settings/einstellungen.hpp"
#include "tk/tk_layer.hpp"
#include "views/schwarm_ansicht.hpp"
#include "views/verlauf_ansicht.hpp"

extern char** environ;

namespace {

using namespace std::chrono_literals;

void laufen_lassen(tandrel::tk::TkLayer& tk, std::chrono::milliseconds dauer) {
  const auto ende = std::chrono::steady_clock::now() + dauer;
  while (std::chrono::steady_clock::now() < ende) {
    tk.verarbeite_ereignisse();
    std::this_thread::sleep_for(20ms);
  }
}

// The whole screen, or one window given by its X window id.
bool foto(const std::string& datei, const std::string& fenster_id = "root") {
  std::string programm = "import";
  std::string fenster = "-window";
  std::string wurzel = fenster_id;
  std::string ziel = datei;
  char* argv[] = {programm.data(), fenster.data(), wurzel.data(), ziel.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "import", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Takes every screenshot on the console just built, then ends the process:
// with 0 when each was saved.
[[noreturn]] void fotos_machen(tandrel::TandrelClient& app, const std::filesystem::path& home, const std::string& ziel,
                               const std::string& schluessel) {
  tandrel::tk::TkLayer& tk = app.tk();
  tk.rufe({"wm", "geometry", ".", "1200x900+0+0"});
  bool alles_gut = true;

  // The first run: no key yet. Without a window manager the window has the
  // keyboard only when told so.
  laufen_lassen(tk, 1500ms);
  tk.rufe({"focus", "-force", app.fenster().tok_entry});
  laufen_lassen(tk, 500ms);
  alles_gut &= foto(ziel + "/erster-start.png");

  tk.rufe({app.fenster().tok_entry, "insert", 0, schluessel});
  app._token_speichern();
  // Long enough for a run to reach its makers and the pool to arrive.
  laufen_lassen(tk, 9s);

  for (const char* tab : {"SCHWARM", "AUTOBAHN", "BELEGSCHAFT", "CHAT"}) {
    if (std::string(tab) == "CHAT") {
      tandrel::ChatAnsicht& chat = app.chat_ansicht();
      tk.rufe({chat._chat_entry, "insert", 0, "Wie steht der aktuelle Lauf?"});
      chat._chat_senden();
      laufen_lassen(tk, 2500ms);
    }
    app._tab_wechsel(tab);
    laufen_lassen(tk, 800ms);
    std::string name = tab;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    alles_gut &= foto(ziel + "/" + name + ".png");
  }

  // The live log filtered to the makers' lines.
  app._tab_wechsel("SCHWARM");
  tk.rufe({app.schwarm_ansicht().log_filter, "insert", 0, "macher"});
  laufen_lassen(tk, 800ms);
  alles_gut &= foto(ziel + "/log-filter.png");
  tk.rufe({app.schwarm_ansicht().log_filter, "delete", 0, "end"});

  // The run exported as Markdown into the home folder, its outcome beside the buttons.
  app._tab_wechsel("SCHWARM");
  tandrel::SchwarmAnsicht& schwarm = app.schwarm_ansicht();
  schwarm.speicherort = [&home](const std::string& vorschlag) -> std::optional<std::string> {
    return (home / vorschlag).string();
  };
  tk.rufe({schwarm.export_knopf, "invoke"});
  laufen_lassen(tk, 1500ms);
  alles_gut &= foto(ziel + "/export.png");

  // Runs that ended meanwhile, kept in the history: the list searched, one run opened.
  laufen_lassen(tk, 45s);
  app._tab_wechsel("VERLAUF");
  tandrel::VerlaufAnsicht& verlauf = app.verlauf_ansicht();
  tk.rufe({verlauf.suche, "insert", 0, "Puffer"});
  laufen_lassen(tk, 1500ms);
  verlauf.auswaehlen(0);
  laufen_lassen(tk, 1500ms);
  alles_gut &= foto(ziel + "/verlauf.png");

  app._einstellungen();
  tandrel::Einstellungen& e = app.einstellungen();
  e._update_pruefen();
  laufen_lassen(tk, 2500ms);
  tk.rufe({"raise", *e._win});
  laufen_lassen(tk, 800ms);
  // The settings window alone: without a window manager it has no frame
  // that would set it apart from the main window behind it.
  alles_gut &= foto(ziel + "/einstellungen.png", tk.rufe({"wm", "frame", *e._win}));

  // The switch "Hoher Kontrast", applied to the open main window.
  tk.rufe({e.kontrast_knopf, "invoke"});
  e.fenster_schliessen();
  app._tab_wechsel("SCHWARM");
  laufen_lassen(tk, 1500ms);
  alles_gut &= foto(ziel + "/hoher-kontrast.png");

  std::fflush(stdout);
  std::_Exit(alles_gut ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    std::fprintf(stderr, "Aufruf: %s API BASIS CA-DATEI HOME RESSOURCEN ZIELORDNER SCHLUESSELDATEI\n", argv[0]);
    return 2;
  }
  tandrel::Konfiguration k = *tandrel::gesteuerte_konfiguration(argc, argv);
  k.ressourcen = argv[5];
  k.verlauf_datei = k.home / "verlauf.sqlite3";
  const std::string ziel = argv[6];
  std::ifstream schluessel_datei(argv[7]);
  const std::string schluessel{std::istreambuf_iterator<char>(schluessel_datei), {}};

  const std::filesystem::path home = k.home;
  tandrel::programm_laufen(std::move(k), tandrel::PROGRAMM_NAME,
                           [&](tandrel::TandrelClient& app) { fotos_machen(app, home, ziel, schluessel); });
}
