#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <thread>

#include "support/gui_fixture.hpp"
#include "support/temp_home.hpp"

// Last: Xlib's macros (None, Bool) would clash with GoogleTest's names.
#include <tk.h>

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// Texts from the service or the user reach the screen as they are: nothing
// in them is substituted or run, and characters beyond U+FFFF survive.
class WoertlichTest : public TkTest {
 protected:
  TempHome ordner;
  std::string falle() const { return (ordner.pfad() / "ausgefuehrt").string(); }
};

TEST_F(WoertlichTest, TexteErreichenLabelUndTextWidgetUnveraendert) {
  const std::string texte[] = {
      "[exec touch " + falle() + "]",
      "$x ${y} $::env(HOME)",
      "{ unbalanced",
      "} also unbalanced",
      "back\\slash \\n \\u0041 \\",
      "\"quoted\" and ;semicolon",
      "ü → 🙂 😀 𝄞",
      "mixed [set a 1] {b} \"c\" $d \\e 🙂",
      "",
  };
  std::string label = tk->widget("label", ".");
  std::string text = tk->widget("text", ".");
  for (const std::string& t : texte) {
    SCOPED_TRACE(t);
    tk->konfiguriere(label, {"-text", t});
    EXPECT_EQ(tk->cget(label, "-text"), t);
    tk->rufe({text, "delete", "1.0", "end"});
    tk->rufe({text, "insert", "end", t});
    EXPECT_EQ(tk->rufe({text, "get", "1.0", "end-1c"}), t);
  }
  tk->rufe({"update"});
  EXPECT_FALSE(std::filesystem::exists(falle()));
}

TEST_F(WoertlichTest, EmojiUeberlebtGrossschreibungUndEntry) {
  // Tcl 8.6 crashes in these commands when it is handed raw 4-byte UTF-8.
  EXPECT_EQ(tk->rufe({"string", "toupper", "abc 🙂 ü"}), "ABC 🙂 Ü");
  std::string entry = tk->widget("entry", ".");
  tk->rufe({entry, "insert", 0, "tok🙂en"});
  EXPECT_EQ(tk->rufe({entry, "get"}), "tok🙂en");
}

// Broken UTF-8 from C++ and lone surrogates from Tcl both reach the other side
// as standard UTF-8, with U+FFFD in place of what cannot be read.
TEST_F(TkTest, UngueltigerTextKommtAlsErsatzzeichenZurueck) {
  const std::string ersatz = "\xEF\xBF\xBD";
  struct Fall {
    const char* name;
    std::string ein;
    std::string aus;
  };
  const Fall faelle[] = {
      {"FF", "a\xFF" "b", "a" + ersatz + "b"},
      {"abgeschnittene Sequenz", "tok\xE2\x82", "tok" + ersatz},
      {"kodiertes Surrogat", "x\xED\xA0\x80", "x" + ersatz + ersatz + ersatz},
      {"NUL", std::string("a\0b", 3), std::string("a\0b", 3)},
      {"Emoji", "🙂", "🙂"},
  };
  std::string label = tk->widget("label", ".");
  std::string entry = tk->widget("entry", ".");
  for (const auto& fall : faelle) {
    SCOPED_TRACE(fall.name);
    tk->konfiguriere(label, {"-text", fall.ein});
    EXPECT_EQ(tk->cget(label, "-text"), fall.aus);
    tk->rufe({entry, "delete", 0, "end"});
    tk->rufe({entry, "insert", 0, fall.ein});
    EXPECT_EQ(tk->rufe({entry, "get"}), fall.aus);
  }

  // Typed or pasted text can hold surrogates that no UTF-8 text can.
  const std::pair<const char*, std::string> aus_tcl[] = {
      {"ab\\ud800cd", "ab" + ersatz + "cd"},
      {"ab\\udc00cd", "ab" + ersatz + "cd"},
      {"\\udc00\\ud800", ersatz + ersatz},
      {"\\ud83d\\ude42", "🙂"},
  };
  for (const auto& [escapes, erwartet] : aus_tcl) {
    SCOPED_TRACE(escapes);
    tk->rufe({entry, "delete", 0, "end"});
    tk->rufe({"apply", tk::Wort::liste({"w t", "$w insert 0 [subst -nocommands -novariables $t]"}), entry, escapes});
    EXPECT_EQ(tk->rufe({entry, "get"}), erwartet);
  }
}

TEST_F(TkTest, RueckrufLaeuftUndVerschwindetMitSeinemWidget) {
  std::string knopf = tk->widget("button", ".");
  int geklickt = 0;
  std::string name = tk->befehl(knopf, [&] { ++geklickt; });
  tk->konfiguriere(knopf, {"-command", name});
  tk->rufe({knopf, "invoke"});
  EXPECT_EQ(geklickt, 1);
  EXPECT_EQ(tk->rufe({"info", "commands", name}), name);

  tk->rufe({"destroy", knopf});
  EXPECT_EQ(tk->rufe({"info", "commands", name}), "");
}

TEST_F(TkTest, RueckrufDarfSeinEigenesWidgetZerstoeren) {
  std::string knopf = tk->widget("button", ".");
  bool danach = false;
  tk->konfiguriere(knopf, {"-command", tk->befehl(knopf, [&] {
                             tk->rufe({"destroy", knopf});
                             danach = true;
                           })});
  tk->rufe({knopf, "invoke"});
  EXPECT_TRUE(danach);
  EXPECT_FALSE(tk->existiert(knopf));
}

TEST_F(TkTest, BindungMitAbbruchHaeltSpaetereTagsAuf) {
  std::string f = tk->widget("frame", ".");
  tk->pack(f);
  int klasse = 0;
  tk->binde("Frame", "<<Probe>>", [&](const tk::Ereignis&) {
    ++klasse;
    return tk::Folge::weiter;
  });
  tk->binde(f, "<<Probe>>", [&](const tk::Ereignis& e) {
    EXPECT_EQ(e.widget, f);
    return tk::Folge::abbrechen;
  });
  tk->rufe({"update"});
  tk->rufe({"event", "generate", f, "<<Probe>>"});
  EXPECT_EQ(klasse, 0);
}

TEST_F(TkTest, FehlerImRueckrufErreichtNichtDenAufrufer) {
  std::string knopf = tk->widget("button", ".");
  tk->konfiguriere(knopf, {"-command", tk->befehl(knopf, [] { throw std::runtime_error("kaputt"); })});
  EXPECT_THROW(tk->rufe({knopf, "invoke"}), tk::TkFehler);
}

TEST_F(TkTest, TimerLaufenEinmalUndLassenSichAbbrechen) {
  int a = 0, b = 0;
  bool danach = false;
  tk->nach(10ms, [&] { ++a; });
  tk::TimerId weg = tk->nach(10ms, [&] { ++b; });
  EXPECT_TRUE(tk->abbrechen(weg));
  EXPECT_FALSE(tk->abbrechen(weg));
  // Started last with the same delay, this one runs after the other two were due.
  tk->nach(10ms, [&] { danach = true; });
  ASSERT_TRUE(warte_bis(*tk, [&] { return danach; }));
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
}

// A stopped clock runs the timers only when a test moves it on: due ones in
// the order of their due time, then of their start, ones they start included.
TEST_F(TkTest, AngehalteneUhrLaesstTimerNurBeimVorspulenLaufen) {
  std::vector<std::string> gelaufen;
  tk->uhr_anhalten();
  tk->nach(30ms, [&] { gelaufen.push_back("30"); });
  tk->nach(10ms, [&] {
    gelaufen.push_back("10a");
    tk->nach(5ms, [&] { gelaufen.push_back("10a+5"); });
    tk->nach(50ms, [&] { gelaufen.push_back("10a+50"); });
  });
  tk->nach(10ms, [&] { gelaufen.push_back("10b"); });
  tk::TimerId weg = tk->nach(20ms, [&] { gelaufen.push_back("20"); });
  // The wall clock moves no timer of a stopped clock, however long it runs:
  // none of them has a Tcl timer behind it.
  tk->verarbeite_ereignisse();
  tk->vorspulen(9ms);
  EXPECT_TRUE(gelaufen.empty());
  tk->vorspulen(1ms);
  EXPECT_EQ(gelaufen, (std::vector<std::string>{"10a", "10b"}));
  EXPECT_TRUE(tk->abbrechen(weg));
  tk->vorspulen(20ms);
  EXPECT_EQ(gelaufen, (std::vector<std::string>{"10a", "10b", "10a+5", "30"}));
  tk->vorspulen(29ms);
  EXPECT_EQ(gelaufen.size(), 4u);
  tk->vorspulen(1ms);
  EXPECT_EQ(gelaufen.back(), "10a+50");
}

TEST_F(TkTest, SehrLangeVerzoegerungLaeuftNichtSofort) {
  // Beyond INT_MAX ms a plain conversion wraps to a negative or zero delay.
  const std::chrono::milliseconds verzoegerungen[] = {
      std::chrono::milliseconds(static_cast<long long>(INT_MAX) + 1),
      std::chrono::hours(24 * 30),
      std::chrono::milliseconds(1LL << 32),
      std::chrono::milliseconds::max(),
  };
  int gelaufen = 0;
  std::vector<tk::TimerId> ids;
  for (auto v : verzoegerungen) ids.push_back(tk->nach(v, [&] { ++gelaufen; }));
  // A wrapped delay is due at once or in the past, so before this one.
  bool spaeter = false;
  tk->nach(100ms, [&] { spaeter = true; });
  ASSERT_TRUE(warte_bis(*tk, [&] { return spaeter; }));
  EXPECT_EQ(gelaufen, 0);
  for (tk::TimerId id : ids) EXPECT_TRUE(tk->abbrechen(id));
}

// A <Destroy> binding may start a timer while the layer takes its window
// down; that timer must not outlive the layer (it would run on freed state).
TEST_F(TkTest, TimerAusDemAbbauLaeuftNie) {
  tk::TkLayer* layer = tk.get();
  std::string rahmen = tk->widget("frame", ".");
  int gestartet = 0;
  bool gelaufen = false;
  tk->binde(rahmen, "<Destroy>", [layer, &gestartet, &gelaufen](const tk::Ereignis&) {
    layer->nach(0ms, [&gelaufen] { gelaufen = true; });
    layer->nach(20ms, [&gelaufen] { gelaufen = true; });
    ++gestartet;
    return tk::Folge::weiter;
  });
  tk.reset();
  EXPECT_EQ(gestartet, 1);
  // A plain Tcl timer started now falls due after both of the binding's.
  bool spaeter = false;
  Tcl_CreateTimerHandler(
      20, [](ClientData d) { *static_cast<bool*>(d) = true; }, &spaeter);
  const auto frist = std::chrono::steady_clock::now() + 20s;
  while (!spaeter && std::chrono::steady_clock::now() < frist) {
    while (Tcl_DoOneEvent(TCL_ALL_EVENTS | TCL_DONT_WAIT)) {
    }
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(spaeter);
  EXPECT_FALSE(gelaufen);
}

TEST_F(TkTest, NachDemHauptfensterGibtEsKeinWidgetMehr) {
  std::string rahmen = tk->widget("frame", ".");
  EXPECT_TRUE(tk->existiert(rahmen));
  tk->rufe({"destroy", "."});
  EXPECT_FALSE(tk->existiert(rahmen));
  EXPECT_FALSE(tk->existiert("."));
}

TEST_F(TkTest, ArbeitAusAnderemThreadLaeuftAufDemUiThread) {
  const auto ui_thread = std::this_thread::get_id();
  std::atomic<bool> gelaufen{false};
  std::thread arbeiter([ui = tk->ui(), &gelaufen, ui_thread] {
    ui->post([&gelaufen, ui_thread] {
      EXPECT_EQ(std::this_thread::get_id(), ui_thread);
      gelaufen = true;
    });
  });
  arbeiter.join();
  EXPECT_TRUE(warte_bis(*tk, [&] { return gelaufen.load(); }));
}

TEST_F(TkTest, NachDemHauptfensterWirdPostVerworfen) {
  bool vorher = false, nachher = false;
  auto ui = tk->ui();
  ui->post([&] { vorher = true; });  // still queued when the window goes
  tk->rufe({"destroy", "."});
  EXPECT_FALSE(ui->offen());
  std::thread([ui, &nachher] { ui->post([&nachher] { nachher = true; }); }).join();
  // Both posts were made before this point, so a post that got through is
  // queued already and one pass of the event loop would run it.
  tk->verarbeite_ereignisse();
  EXPECT_FALSE(vorher);
  EXPECT_FALSE(nachher);
}

TEST_F(TkTest, XFehlerWirdGemeldetUndBeendetNichts) {
  Tk_Window haupt = Tk_MainWindow(tk->interp());
  Display* anzeige = Tk_Display(haupt);
  testing::internal::CaptureStderr();
  // Every X server refuses a pixmap of width 0 (BadValue), as it refuses one
  // for a label tens of thousands of pixels tall; Xlib's own handler would end
  // the process here.
  XCreatePixmap(anzeige, RootWindow(anzeige, Tk_ScreenNumber(haupt)), 0, 0, Tk_Depth(haupt));
  XSync(anzeige, False);
  const std::string fehler = testing::internal::GetCapturedStderr();
  EXPECT_EQ(fehler.rfind("X-Fehler ", 0), 0u) << fehler;
  EXPECT_EQ(std::count(fehler.begin(), fehler.end(), '\n'), 1) << fehler;
  EXPECT_EQ(rufe({"winfo", "exists", "."}), "1");
}

}  // namespace
}  // namespace tandrel::test
