#include "tk/tk_layer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>

#include <tk.h>

#include "tk/inscope.hpp"
#include "tk/tcl_text.hpp"

namespace tandrel::tk {

struct TkLayer::Rueckruf {
  TkLayer* layer = nullptr;
  std::function<void()> befehl;
  std::function<Folge(const Ereignis&)> bindung;
  std::function<Wort(const Argumente&)> mit_argumenten;
};

struct TkLayer::Timer {
  TkLayer* layer = nullptr;
  TimerId id = 0;
  Tcl_TimerToken token = nullptr;  // null while the clock stands still
  std::int64_t faellig = 0;        // on the stopped clock
  bool bald = false;               // from bald(): no time of its own
  bool im_leerlauf = false;        // bald(): waiting for Tcl to be idle
  std::function<void()> fn;
};

namespace {

// A Tcl command's client data points at this holder; the command procedure
// takes its own copy of the shared pointer, so a callback that destroys its
// own widget (and thereby deletes its command) keeps running on valid state.
using RueckrufHalter = std::shared_ptr<void>;

int als_zahl(Tcl_Obj* obj) {
  const char* text = Tcl_GetString(obj);
  char* ende = nullptr;
  long wert = std::strtol(text, &ende, 10);
  return ende == text ? 0 : static_cast<int>(wert);
}

void melde(const char* was, const std::string& meldung) {
  std::fprintf(stderr, "%s: %s\n", was, meldung.c_str());
  std::fflush(stderr);
}

// Xlib's default handler ends the process at the first X error, for example
// when the server refuses a pixmap for a huge widget. The console goes on
// instead: what failed is at worst drawn wrongly. Each error is one line on
// standard error, up to a bound, so a flood of them cannot fill the output.
int x_fehler(ClientData, XErrorEvent* fehler) {
  static int gemeldet = 0;
  constexpr int HOECHSTENS = 20;
  if (gemeldet < HOECHSTENS) {
    ++gemeldet;
    std::fprintf(stderr, "X-Fehler %d bei Anfrage %d.%d, übergangen\n", fehler->error_code, fehler->request_code,
                 fehler->minor_code);
    std::fflush(stderr);
  }
  return 0;
}

// Catches every X error on the main window's display that no more specific
// handler of Tk's own claims (those are created later and asked first).
void x_fehler_abfangen(Tcl_Interp* interp) {
  Tk_Window haupt = Tk_MainWindow(interp);
  if (haupt) Tk_CreateErrorHandler(Tk_Display(haupt), -1, -1, -1, x_fehler, nullptr);
}

}  // namespace

TkLayer* TkLayer::exit_ziel_ = nullptr;

std::unique_ptr<TkLayer> TkLayer::starten(const std::string& name) {
  Tcl_FindExecutable(nullptr);
  Tcl_Interp* interp = Tcl_CreateInterp();
  // Tk derives the main window's name and class ("Tandrel") from argv0;
  // window managers and task bars group the program's windows by the class.
  Tcl_SetVar2Ex(interp, "argv0", nullptr, nach_tcl(name), TCL_GLOBAL_ONLY);
  if (Tcl_Init(interp) != TCL_OK || Tk_Init(interp) != TCL_OK) {
    std::string meldung = von_tcl(Tcl_GetObjResult(interp));
    Tcl_DeleteInterp(interp);
    throw TkFehler("Tk lässt sich nicht starten: " + meldung);
  }
  x_fehler_abfangen(interp);
  return std::unique_ptr<TkLayer>(new TkLayer(interp));
}

TkLayer::TkLayer(Tcl_Interp* interp)
    : interp_(interp),
      namespace_befehl_(Tcl_FindCommand(interp, "::namespace", nullptr, TCL_GLOBAL_ONLY)),
      ui_(UiWarteschlange::fuer_diesen_thread()) {
  // Failures inside callbacks go to standard error, once each, instead of Tk's dialog.
  Tcl_CreateObjCommand(
      interp_, "::tandrel_hintergrundfehler",
      [](ClientData, Tcl_Interp* ip, int objc, Tcl_Obj* const objv[]) -> int {
        melde("Tk-Fehler", objc > 1 ? von_tcl(objv[1]) : std::string("?"));
        Tcl_ResetResult(ip);
        return TCL_OK;
      },
      nullptr, nullptr);
  rufe({"interp", "bgerror", "", "::tandrel_hintergrundfehler"});

  // Tcl's own exit would run the C exit handlers while workers still run.
  exit_ziel_ = this;
  Tcl_SetExitProc(&TkLayer::tcl_exit);

  // Every widget's Destroy event reaches the "all" tag; it removes the
  // widget's callbacks and closes the UI queue when the main window goes.
  binde("all", "<Destroy>", [this](const Ereignis& e) {
    widget_weg(e.widget);
    return Folge::weiter;
  });
}

TkLayer::~TkLayer() {
  if (exit_ziel_ == this) exit_ziel_ = nullptr;
  // The window goes first: its <Destroy> bindings may still start timers,
  // which nach() refuses from here on; then no timer of ours is left pending
  // when the layer is gone.
  schliesst_ = true;
  ui_->schliessen();
  if (hauptfenster_da()) {
    try {
      rufe({"destroy", "."});
    } catch (const TkFehler&) {
    }
  }
  // Deleting a timer's function may run destructors that reach back into the layer.
  std::map<TimerId, Timer*> offen;
  offen.swap(timer_);
  for (auto& [id, timer] : offen) timer_loeschen(timer);
  Tcl_DeleteInterp(interp_);
}

Tcl_Obj* TkLayer::auswerten(const Woerter& woerter) {
  std::vector<Tcl_Obj*> objv;
  objv.reserve(woerter.size());
  for (const Wort& w : woerter) objv.push_back(w.obj());
  int code = Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
  if (code != TCL_OK) throw TkFehler(von_tcl(Tcl_GetObjResult(interp_)));
  return Tcl_GetObjResult(interp_);
}

std::string TkLayer::rufe(const Woerter& woerter) { return von_tcl(auswerten(woerter)); }

std::vector<std::string> TkLayer::rufe_liste(const Woerter& woerter) {
  Tcl_Obj* ergebnis = auswerten(woerter);
  int anzahl = 0;
  Tcl_Obj** elemente = nullptr;
  if (Tcl_ListObjGetElements(interp_, ergebnis, &anzahl, &elemente) != TCL_OK) {
    throw TkFehler(von_tcl(Tcl_GetObjResult(interp_)));
  }
  std::vector<std::string> liste;
  liste.reserve(static_cast<std::size_t>(anzahl));
  for (int i = 0; i < anzahl; ++i) liste.push_back(von_tcl(elemente[i]));
  return liste;
}

std::string TkLayer::widget(std::string_view art, const std::string& eltern, const Woerter& optionen) {
  std::string pfad = (eltern == "." ? std::string() : eltern) + ".w" + std::to_string(++naechste_nummer_);
  Woerter aufruf{Wort(art), Wort(pfad)};
  aufruf.insert(aufruf.end(), optionen.begin(), optionen.end());
  rufe(aufruf);
  return pfad;
}

void TkLayer::pack(const std::string& widget, const Woerter& optionen) {
  Woerter aufruf{"pack", Wort(widget)};
  aufruf.insert(aufruf.end(), optionen.begin(), optionen.end());
  rufe(aufruf);
}

void TkLayer::konfiguriere(const std::string& widget, const Woerter& optionen) {
  Woerter aufruf{Wort(widget), "configure"};
  aufruf.insert(aufruf.end(), optionen.begin(), optionen.end());
  rufe(aufruf);
}

std::string TkLayer::cget(const std::string& widget, std::string_view option) {
  return rufe({Wort(widget), "cget", Wort(option)});
}

bool TkLayer::existiert(const std::string& widget) {
  // Without the main window Tk's commands fail, and no widget is left anyway.
  return hauptfenster_da() && rufe({"winfo", "exists", Wort(widget)}) == "1";
}

std::string TkLayer::neuer_befehl(const std::string& besitzer, std::shared_ptr<Rueckruf> rueckruf) {
  std::string name = "::tandrel_cb" + std::to_string(++naechste_nummer_);
  auto* halter = new RueckrufHalter(std::move(rueckruf));
  Tcl_CreateObjCommand(interp_, name.c_str(), &TkLayer::rueckruf_ausfuehren, halter, &TkLayer::rueckruf_loeschen);
  if (!besitzer.empty()) befehle_je_widget_[besitzer].push_back(name);
  return name;
}

std::string TkLayer::befehl(const std::string& besitzer, std::function<void()> fn) {
  auto r = std::make_shared<Rueckruf>();
  r->layer = this;
  r->befehl = std::move(fn);
  return neuer_befehl(besitzer, std::move(r));
}

void TkLayer::befehl_anlegen(const std::string& name, std::function<Wort(const Argumente&)> fn) {
  auto r = std::make_shared<Rueckruf>();
  r->layer = this;
  r->mit_argumenten = std::move(fn);
  auto* halter = new RueckrufHalter(std::move(r));
  Tcl_CreateObjCommand(interp_, name.c_str(), &TkLayer::rueckruf_ausfuehren, halter, &TkLayer::rueckruf_loeschen);
}

void TkLayer::befehl_loeschen(const std::string& name) { Tcl_DeleteCommand(interp_, name.c_str()); }

std::vector<Wort> TkLayer::als_liste(const Wort& liste) {
  int anzahl = 0;
  Tcl_Obj** elemente = nullptr;
  if (Tcl_ListObjGetElements(interp_, liste.obj(), &anzahl, &elemente) != TCL_OK) {
    throw TkFehler(von_tcl(Tcl_GetObjResult(interp_)));
  }
  std::vector<Wort> woerter;
  woerter.reserve(static_cast<std::size_t>(anzahl));
  for (int i = 0; i < anzahl; ++i) woerter.push_back(Wort::von_obj(elemente[i]));
  return woerter;
}

std::string TkLayer::namensraum() const { return von_tcl_text(Tcl_GetCurrentNamespace(interp_)->fullName); }

void TkLayer::rufe_im_hintergrund(const Woerter& woerter) {
  const Woerter aufruf = inscope_als_liste(interp_, namespace_befehl_, woerter);
  std::vector<Tcl_Obj*> objv;
  objv.reserve(aufruf.size());
  for (const Wort& w : aufruf) objv.push_back(w.obj());
  const int code = Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
  if (code == TCL_ERROR) Tcl_BackgroundException(interp_, code);
  Tcl_ResetResult(interp_);
}

void TkLayer::binde(const std::string& ziel, std::string_view ereignis, std::function<Folge(const Ereignis&)> fn) {
  auto r = std::make_shared<Rueckruf>();
  r->layer = this;
  r->bindung = std::move(fn);
  // A binding tag that is not a widget path ("all", a class) owns nothing.
  std::string besitzer = (!ziel.empty() && ziel[0] == '.') ? ziel : std::string();
  std::string name = neuer_befehl(besitzer, std::move(r));
  // The script holds only our own command name and Tk's percent fields.
  rufe({"bind", Wort(ziel), Wort(ereignis), Wort(name + " %W %D %b %w %h")});
}

int TkLayer::rueckruf_ausfuehren(ClientData daten, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto r = std::static_pointer_cast<Rueckruf>(*static_cast<RueckrufHalter*>(daten));
  Tcl_ResetResult(interp);
  try {
    if (r->bindung) {
      Ereignis e;
      if (objc > 1) e.widget = von_tcl(objv[1]);
      if (objc > 2) e.delta = als_zahl(objv[2]);
      if (objc > 3) e.knopf = als_zahl(objv[3]);
      if (objc > 4) e.breite = als_zahl(objv[4]);
      if (objc > 5) e.hoehe = als_zahl(objv[5]);
      return r->bindung(e) == Folge::abbrechen ? TCL_BREAK : TCL_OK;
    }
    if (r->mit_argumenten) {
      Argumente argumente;
      for (int i = 1; i < objc; ++i) argumente.push_back(Wort::von_obj(objv[i]));
      Wort ergebnis = r->mit_argumenten(argumente);
      Tcl_SetObjResult(interp, ergebnis.obj());
      return TCL_OK;
    }
    if (r->befehl) r->befehl();
    return TCL_OK;
  } catch (const BefehlsFehler& e) {
    Tcl_SetObjResult(interp, nach_tcl(e.what()));
    Tcl_SetObjErrorCode(interp, Wort::liste(e.code).obj());
    return TCL_ERROR;
  } catch (const std::exception& e) {
    Tcl_SetObjResult(interp, nach_tcl(e.what()));
    return TCL_ERROR;
  }
}

void TkLayer::rueckruf_loeschen(ClientData daten) { delete static_cast<RueckrufHalter*>(daten); }

void TkLayer::widget_weg(const std::string& widget) {
  if (widget == ".") ui_->schliessen();
  auto it = befehle_je_widget_.find(widget);
  if (it == befehle_je_widget_.end()) return;
  std::vector<std::string> namen = std::move(it->second);
  befehle_je_widget_.erase(it);
  for (const std::string& name : namen) Tcl_DeleteCommand(interp_, name.c_str());
}

TimerId TkLayer::nach(std::chrono::milliseconds verzoegerung, std::function<void()> fn) {
  const TimerId id = ++naechste_nummer_;
  // A closing layer could no longer cancel the timer before it is freed.
  if (schliesst_) return id;
  // Tcl takes an int; a longer delay is cut to about 24.8 days, not wrapped
  // into one that is due at once.
  constexpr std::chrono::milliseconds hoechstens(std::numeric_limits<int>::max());
  const int ms = static_cast<int>(std::clamp(verzoegerung, std::chrono::milliseconds(0), hoechstens).count());
  auto* t = new Timer;
  t->layer = this;
  t->id = id;
  t->fn = std::move(fn);
  if (uhr_) {
    t->faellig = *uhr_ + ms;
  } else {
    t->token = Tcl_CreateTimerHandler(ms, &TkLayer::timer_ausloesen, t);
  }
  timer_[t->id] = t;
  return t->id;
}

void TkLayer::uhr_anhalten() {
  if (!uhr_) uhr_ = 0;
}

void TkLayer::vorspulen(std::chrono::milliseconds dauer) {
  if (!uhr_) throw TkFehler("vorspulen ohne angehaltene Uhr");
  const std::int64_t ziel = *uhr_ + dauer.count();
  for (;;) {
    // Ids grow with each start, so the first of equal due times is the oldest.
    Timer* naechster = nullptr;
    for (auto& [id, t] : timer_) {
      if (t->token == nullptr && !t->bald && t->faellig <= ziel &&
          (naechster == nullptr || t->faellig < naechster->faellig)) {
        naechster = t;
      }
    }
    if (naechster == nullptr) break;
    *uhr_ = naechster->faellig;
    timer_ausloesen(naechster);
  }
  *uhr_ = ziel;
}

bool TkLayer::abbrechen(TimerId id) {
  auto it = timer_.find(id);
  if (it == timer_.end()) return false;
  Timer* t = it->second;
  timer_.erase(it);
  timer_loeschen(t);
  return true;
}

TimerId TkLayer::bald(std::function<void()> fn) {
  const TimerId id = ++naechste_nummer_;
  if (schliesst_) return id;
  auto* t = new Timer;
  t->layer = this;
  t->id = id;
  t->fn = std::move(fn);
  t->bald = true;
  t->im_leerlauf = true;
  Tcl_DoWhenIdle(&TkLayer::leerlauf_ausloesen, t);
  timer_[t->id] = t;
  return t->id;
}

void TkLayer::leerlauf_ausloesen(ClientData daten) {
  // A timer of 0 ms lets input and the timers due meanwhile go first.
  auto* t = static_cast<Timer*>(daten);
  t->im_leerlauf = false;
  t->token = Tcl_CreateTimerHandler(0, &TkLayer::timer_ausloesen, t);
}

void TkLayer::timer_loeschen(Timer* t) {
  if (t->im_leerlauf) {
    Tcl_CancelIdleCall(&TkLayer::leerlauf_ausloesen, t);
  } else {
    Tcl_DeleteTimerHandler(t->token);
  }
  delete t;
}

void TkLayer::timer_ausloesen(ClientData daten) {
  std::unique_ptr<Timer> t(static_cast<Timer*>(daten));
  t->layer->timer_.erase(t->id);
  try {
    t->fn();
  } catch (const std::exception& e) {
    melde("Timer fehlgeschlagen", e.what());
  }
}

void TkLayer::beim_exit(std::function<void()> schliessen) { beim_exit_ = std::move(schliessen); }

void TkLayer::tcl_exit(ClientData status) {
  const int code = static_cast<int>(reinterpret_cast<std::intptr_t>(status));
  // A second exit, such as one from a <Destroy> binding that the close path
  // set off, ends the process with its own code without closing again.
  TkLayer* layer = exit_ziel_;
  if (layer && layer->beim_exit_ && !layer->exit_laeuft_) {
    layer->exit_laeuft_ = true;
    try {
      layer->beim_exit_();
    } catch (const std::exception& e) {
      melde("Schließen fehlgeschlagen", e.what());
    }
  }
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

bool TkLayer::hauptfenster_da() const { return Tk_MainWindow(interp_) != nullptr; }

void TkLayer::verarbeite_ereignisse() {
  while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
  }
}

void TkLayer::hauptschleife() { Tk_MainLoop(); }

}  // namespace tandrel::tk
