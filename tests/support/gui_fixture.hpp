#pragma once
// A real Tk main window for GUI tests: a fresh interpreter per test, the
// console built on it with its own temporary home folder.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

// The console's pieces that the tests reach through the client; its own
// header only declares them.
#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "commands/auftrag_zeile.hpp"
#include "commands/chat.hpp"
#include "history/verlauf_schreiber.hpp"
#include "plugins/plugin_kontext.hpp"
#include "service/dienst.hpp"
#include "service/geteilter_zustand.hpp"
#include "service/poller.hpp"
#include "settings/einstellungen.hpp"
#include "support/temp_home.hpp"
#include "tk/tk_layer.hpp"
#include "ui/arbeits_pool.hpp"
#include "ui/aussehen.hpp"
#include "views/autobahn_ansicht.hpp"
#include "views/belegschaft_ansicht.hpp"
#include "views/schwarm_ansicht.hpp"
#include "views/verlauf_ansicht.hpp"

namespace tandrel::test {

// Processes events until pred holds or the time is up; returns pred's last
// value. The time only guards against a hang: a slow (sanitizer) build must
// never reach it, so a test waits for an event, never for a span of time.
bool warte_bis(tk::TkLayer& tk, const std::function<bool()>& pred,
               std::chrono::milliseconds hoechstens = std::chrono::seconds(20));

// What a Tcl command gave under `catch`: 0 or 1 (error), its result or
// message, and the error code of a failure.
struct TclAusgang {
  int code = 0;
  std::string ergebnis;
  std::string fehlercode;
};

class TkTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string rufe(const tk::Woerter& w) { return tk->rufe(w); }
  TclAusgang fangen(const tk::Woerter& befehl);
  std::unique_ptr<tk::TkLayer> tk;
};

class ClientTest : public TkTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Builds the console; tests adjust konfig (plug-ins, token file) first.
  void starten();
  std::string cget(const std::string& w, const char* option) { return tk->cget(w, option); }
  std::string pack_wert(const std::string& w, const std::string& option);
  // Sends a synthetic event to a widget and processes it.
  void ereignis(const std::string& w, const tk::Woerter& ereignis_und_optionen);
  // Presses a key in a widget. Key events go to the focus window, and without a
  // window manager the focus can lag behind `focus -force`, so this waits for it.
  void taste(const std::string& w, const char* taste);
  // Waits until every work queued on the console's pool before (the user's and
  // the plug-ins') has been taken up and every worker is free at the same time,
  // so all that work has ended and queued its outcome; then handles those
  // outcomes. Twice, for work that an outcome starts. After it, a request
  // the console has not sent is one it never started: a check for something
  // that must not happen needs no time window. False when the guard time ran out.
  bool arbeit_abwarten();

  TempHome home;
  Konfiguration konfig;
  std::unique_ptr<TandrelClient> app;
};

}  // namespace tandrel::test
