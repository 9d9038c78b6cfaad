#include <atomic>
#include <filesystem>
#include <thread>

#include "support/gui_fixture.hpp"
#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// Texts from the service or the user reach the screen as they are: nothing
// in them is substituted or run, and characters beyond U+FFFF survive.
class VerbatimTest : public TkTest {
 protected:
  TempHome ordner;
  std::string falle() const { return (ordner.pfad() / "ausgefuehrt").string(); }
};

TEST_F(VerbatimTest, TexteErreichenLabelUndTextWidgetUnveraendert) {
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

TEST_F(VerbatimTest, EmojiUeberlebtGrossschreibungUndEntry) {
  // Tcl 8.6 crashes in these commands when it is handed raw 4-byte UTF-8.
  EXPECT_EQ(tk->rufe({"string", "toupper", "abc 🙂 ü"}), "ABC 🙂 Ü");
  std::string entry = tk->widget("entry", ".");
  tk->rufe({entry, "insert", 0, "tok🙂en"});
  EXPECT_EQ(tk->rufe({entry, "get"}), "tok🙂en");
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
  tk->nach(10ms, [&] { ++a; });
  tk::TimerId weg = tk->nach(10ms, [&] { ++b; });
  EXPECT_TRUE(tk->abbrechen(weg));
  EXPECT_FALSE(tk->abbrechen(weg));
  laufen_lassen(*tk, 100ms);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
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
  laufen_lassen(*tk, 50ms);
  EXPECT_FALSE(vorher);
  EXPECT_FALSE(nachher);
}

}  // namespace
}  // namespace tandrel::test
