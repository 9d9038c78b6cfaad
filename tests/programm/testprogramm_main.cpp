// The whole program, pointed at a test server: api basis ca-file home
// [last|verlauf]. With "last" it starts, before its event loop, an order, a
// chat message and the update download (as the distributed program), so that
// all of them are under way when the window is asked to close. With
// "verlauf" it closes, as its close button does, right after the first run
// has reached the view. With either it records the run history, as the
// program does, in HOME/verlauf.sqlite3.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/programm.hpp"
#include "app/tandrel_client.hpp"
#include "commands/chat.hpp"
#include "json/json_text.hpp"
#include "settings/einstellungen.hpp"
#include "tk/tk_layer.hpp"

namespace {

// The program ends through _Exit, so C exit handlers never run; this one
// leaves a file in the home folder that tells a test when they did.
std::string exit_handler_datei;

void exit_handler_vermerken() {
  if (std::FILE* f = std::fopen(exit_handler_datei.c_str(), "w")) std::fclose(f);
}

void arbeit_starten(tandrel::TandrelClient& app) {
  app.tk().rufe({app.fenster().auftrag, "insert", 0, "Auftrag unter Last"});
  app._senden();
  tandrel::ChatAnsicht& chat = app.chat_ansicht();
  app.tk().rufe({chat._chat_entry, "insert", 0, "Nachricht unter Last"});
  chat._chat_senden();
  app._einstellungen();
  app.einstellungen()._update_laden();
}

// The refresh tick hands the document to the history right after the view;
// the close comes at the next turn of the event loop, before the writer can
// have stored a large run.
void nach_erstem_lauf_schliessen(tandrel::TandrelClient& app) {
  app.aktualisiere_schwarm = [&app, zeigen = app.aktualisiere_schwarm](const tandrel::Json& d) {
    zeigen(d);
    if (d.is_object() && d.contains("lauf")) app.tk().nach(std::chrono::milliseconds(0), [&app] { app.on_close(); });
  };
}

}  // namespace

int main(int argc, char** argv) {
  const std::string art = argc == 6 ? argv[5] : "";
  const bool last = art == "last";
  const bool verlauf = art == "verlauf";
  if (argc != 5 && !last && !verlauf) {
    std::fprintf(stderr, "Aufruf: %s API BASIS CA-DATEI HOME [last|verlauf]\n", argv[0]);
    return 2;
  }
  tandrel::Konfiguration k = *tandrel::gesteuerte_konfiguration(argc, argv);
  if (last) {
    // The download replaces this file, which it never reaches: the answer hangs.
    k.verteilt = true;
    k.exe = k.home / "TandrelClient";
    k.neustart = [](const tandrel::NeustartDateien&) {};
  }
  std::function<void(tandrel::TandrelClient&)> nach_start;
  if (last) nach_start = arbeit_starten;
  if (verlauf) {
    nach_start = nach_erstem_lauf_schliessen;
    // The check waits for the write itself, under a sanitizer too.
    k.verlauf_schlussfrist = std::chrono::minutes(2);
  }
  if (last || verlauf) k.verlauf_datei = k.home / "verlauf.sqlite3";
  exit_handler_datei = std::string(argv[4]) + "/exit_handler_lief";
  std::atexit(exit_handler_vermerken);
  // A class of its own keeps its window apart from the real program's.
  tandrel::programm_laufen(k, "tandrelprobe", nach_start);
}
