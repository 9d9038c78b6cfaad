#pragma once
// The program's only way to drive Tk. Every call passes its words as Tcl
// objects (Tcl_EvalObjv); no script text is ever assembled from data. C++
// callbacks become Tcl commands that are deleted together with the widget
// that owns them.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tk/ui_warteschlange.hpp"
#include "tk/wort.hpp"

// Pointers are all the header needs of Tcl: <tcl.h> and its macros stay in the
// sources of this layer.
struct Tcl_Interp;
struct Tcl_Command_;

namespace tandrel::tk {

class TkFehler : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failure that a command of ours raises to Tcl with an error code besides
// its message, so that scripts can tell failures apart (`try … trap`).
class BefehlsFehler : public TkFehler {
 public:
  BefehlsFehler(const std::string& meldung, Woerter code) : TkFehler(meldung), code(std::move(code)) {}
  Woerter code;
};

// A command's words after its name, as Tcl handed them over.
using Argumente = std::vector<Wort>;

// The fields of a bound event that the program reads.
struct Ereignis {
  std::string widget;  // %W
  int delta = 0;       // %D, wheel delta
  int knopf = 0;       // %b, mouse button
  int breite = 0;      // %w
  int hoehe = 0;       // %h
};

// What a binding tells Tk after it ran: go on with the next binding tag, or stop.
enum class Folge { weiter, abbrechen };

using TimerId = std::uint64_t;

class TkLayer {
 public:
  // Creates an interpreter with Tk loaded and its main window ".". The name
  // also gives the window class (its first letter upper-cased).
  static std::unique_ptr<TkLayer> starten(const std::string& name = "tandrel");
  ~TkLayer();
  TkLayer(const TkLayer&) = delete;
  TkLayer& operator=(const TkLayer&) = delete;

  Tcl_Interp* interp() const { return interp_; }

  // Runs one Tk/Tcl command given as words and returns its result as UTF-8.
  std::string rufe(const Woerter& woerter);
  std::vector<std::string> rufe_liste(const Woerter& woerter);

  // Creates a widget of the given class under parent and returns its path.
  std::string widget(std::string_view art, const std::string& eltern, const Woerter& optionen = {});
  void pack(const std::string& widget, const Woerter& optionen = {});
  void konfiguriere(const std::string& widget, const Woerter& optionen);
  std::string cget(const std::string& widget, std::string_view option);
  // False as well once the main window, and with it Tk, is gone.
  bool existiert(const std::string& widget);

  // A Tcl command that runs fn; deleted when the owning widget is destroyed
  // (an empty owner keeps it for the interpreter's life).
  std::string befehl(const std::string& besitzer, std::function<void()> fn);
  // A Tcl command under a fixed name that takes words and gives a word; a
  // thrown exception becomes a Tcl error with its message (and the code of a
  // BefehlsFehler). It lives until befehl_loeschen or the interpreter's end.
  void befehl_anlegen(const std::string& name, std::function<Wort(const Argumente&)> fn);
  void befehl_loeschen(const std::string& name);
  // The elements of a Tcl list; throws TkFehler when the word is no list.
  std::vector<Wort> als_liste(const Wort& liste);
  // The full name of the namespace the running Tcl code is in ("::" outside any).
  std::string namensraum() const;
  // Runs a command from the event loop: a failure goes to the background
  // error handler, as with any Tk callback, instead of to the caller. A
  // callback that `namespace code` made gets the words after it as words of
  // their own, never joined into a script text (see inscope.hpp).
  void rufe_im_hintergrund(const Woerter& woerter);
  // Binds fn to an event of a widget or binding tag.
  void binde(const std::string& ziel, std::string_view ereignis, std::function<Folge(const Ereignis&)> fn);

  // Runs fn once on the UI thread after the delay (at most INT_MAX ms, about
  // 24.8 days); abbrechen cancels it. While the layer is being destroyed the
  // returned timer never runs.
  TimerId nach(std::chrono::milliseconds verzoegerung, std::function<void()> fn);
  // Returns false when the timer had already run or was unknown.
  bool abbrechen(TimerId id);
  // Runs fn once on the UI thread at a later turn of the event loop, after
  // the window has had its own: once Tcl is idle (pending redraws done), then
  // behind the input and timers waiting by then. For work done a slice at a
  // time; no delay, so a stopped clock does not hold it. abbrechen cancels it.
  TimerId bald(std::function<void()> fn);

  // For tests: from now on the layer's timers keep time by a clock of their
  // own that stands still until vorspulen moves it, so a test decides when a
  // delay has passed instead of waiting for it. Timers started before keep
  // the wall clock.
  void uhr_anhalten();
  // Moves the stopped clock on by dauer and runs each timer that falls due by
  // then, earliest first (in the order they were started when due together),
  // the ones those start included.
  void vorspulen(std::chrono::milliseconds dauer);

  // Lets worker threads hand results to this (the UI) thread.
  const std::shared_ptr<UiWarteschlange>& ui() const { return ui_; }

  bool hauptfenster_da() const;

  // A script's `exit code` runs schliessen (the application's own close
  // path) and then ends the process with that code: standard output and
  // error flushed, std::_Exit, no C exit handlers, since those would pull
  // state (OpenSSL's among it) away from workers still inside a transfer.
  // Without schliessen, or for an `exit` while schliessen runs, the process
  // ends at once.
  void beim_exit(std::function<void()> schliessen);

  // Processes pending events without blocking; for tests and start-up.
  void verarbeite_ereignisse();
  // Runs the event loop until the main window is gone.
  void hauptschleife();

 private:
  explicit TkLayer(Tcl_Interp* interp);
  // Runs the words as one command; the result object belongs to the interpreter.
  Tcl_Obj* auswerten(const Woerter& woerter);
  struct Rueckruf;
  struct Timer;
  static int rueckruf_ausfuehren(void* daten, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static void rueckruf_loeschen(void* daten);
  static void timer_ausloesen(void* daten);
  static void leerlauf_ausloesen(void* daten);
  static void timer_loeschen(Timer* t);
  [[noreturn]] static void tcl_exit(void* status);
  std::string neuer_befehl(const std::string& besitzer, std::shared_ptr<Rueckruf> rueckruf);
  void widget_weg(const std::string& widget);

  Tcl_Interp* interp_;
  // Tcl's own namespace command, as it was at the start.
  Tcl_Command_* namespace_befehl_ = nullptr;
  std::shared_ptr<UiWarteschlange> ui_;
  std::uint64_t naechste_nummer_ = 0;
  std::map<std::string, std::vector<std::string>> befehle_je_widget_;
  std::map<TimerId, Timer*> timer_;
  // The stopped clock's time in ms since uhr_anhalten; unset: the wall clock.
  std::optional<std::int64_t> uhr_;
  bool schliesst_ = false;
  std::function<void()> beim_exit_;
  bool exit_laeuft_ = false;
  // Tcl has one exit procedure per process and hands it only the status, so
  // it finds the layer of the running program here.
  static TkLayer* exit_ziel_;
};

}  // namespace tandrel::tk
