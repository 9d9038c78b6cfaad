#include <sys/stat.h>

#include <fstream>

#include "files/token_datei.hpp"
#include "support/dateien.hpp"
#include "support/gui_fixture.hpp"
#include "text/utf8.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

class SchluesselzeileTest : public ClientTest {
 protected:
  void tippen(const std::string& text) {
    tk->rufe({app->fenster().tok_entry, "delete", 0, "end"});
    tk->rufe({app->fenster().tok_entry, "insert", 0, text});
  }
  void speichern() { app->_token_speichern(); }
};

TEST_F(SchluesselzeileTest, TokenAusDerDateiStehtMaskiertImFeld) {
  std::ofstream(token_pfad(home.pfad())) << R"({"token": "ab\u00fc\u2192"})";
  starten();
  EXPECT_EQ(app->zustand->token.lesen(), "abü→");
  EXPECT_EQ(tk->rufe({app->fenster().tok_entry, "get"}), "abü→");
  EXPECT_EQ(tk->rufe({app->fenster().tok_entry, "index", "end"}), "4");
}

TEST_F(SchluesselzeileTest, SpeichernSchreibtDieDateiUndBestaetigtKurz) {
  tk->uhr_anhalten();
  starten();
  tippen("  neu 🙂 \t");
  speichern();
  EXPECT_EQ(app->zustand->token.lesen(), "neu 🙂");
  EXPECT_EQ(datei_inhalt(token_pfad(home.pfad())), R"({"token": "neu \ud83d\ude42"})");
  EXPECT_EQ(token_laden(token_pfad(home.pfad())), "neu 🙂");
  // The entry keeps what was typed, blanks included.
  EXPECT_EQ(tk->rufe({app->fenster().tok_entry, "get"}), "  neu 🙂 \t");
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "gespeichert ✓");
  EXPECT_EQ(cget(app->fenster().tok_msg, "-foreground"), SIGNAL);

  // The confirmation stands for 2000 ms on the test's clock, not one less.
  tk->vorspulen(1999ms);
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "gespeichert ✓");
  tk->vorspulen(1ms);
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "");
  EXPECT_EQ(cget(app->fenster().tok_msg, "-foreground"), SIGNAL);
}

TEST_F(SchluesselzeileTest, LeeresFeldSpeichertDenLeerenToken) {
  std::ofstream(token_pfad(home.pfad())) << R"({"token": "alt"})";
  starten();
  tippen("   ");
  speichern();
  EXPECT_EQ(app->zustand->token.lesen(), "");
  EXPECT_EQ(datei_inhalt(token_pfad(home.pfad())), R"({"token": ""})");
}

TEST_F(SchluesselzeileTest, NichtSchreibbareDateiWirdGemeldetUndDerTokenGiltTrotzdem) {
  // A folder in the file's place cannot be replaced by a file, even by root.
  std::filesystem::create_directory(token_pfad(home.pfad()));
  starten();
  tippen("geheim");
  speichern();
  EXPECT_EQ(app->zustand->token.lesen(), "geheim");
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "nicht gespeichert ✗");
  EXPECT_EQ(cget(app->fenster().tok_msg, "-foreground"), ALARM);
}

TEST_F(SchluesselzeileTest, FehlermeldungBleibtIhreZweiSekundenStehen) {
  tk->uhr_anhalten();
  starten();
  tippen("erst");
  speichern();
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "gespeichert ✓");
  tk->vorspulen(1850ms);

  // The file cannot be written any more: a folder takes its place.
  std::filesystem::remove(token_pfad(home.pfad()));
  std::filesystem::create_directory(token_pfad(home.pfad()));
  tippen("dann");
  speichern();
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "nicht gespeichert ✗");
  // The first save's clearing falls due 150 ms later; the failure text stays
  // for its own 2000 ms.
  tk->vorspulen(150ms);
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "nicht gespeichert ✗");
  tk->vorspulen(1849ms);
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "nicht gespeichert ✗");
  tk->vorspulen(1ms);
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "");
}

TEST_F(SchluesselzeileTest, ZweiteBestaetigungVerschwindetMitDerErsten) {
  tk->uhr_anhalten();
  starten();
  tippen("eins");
  speichern();
  tk->vorspulen(1000ms);
  tippen("zwei");
  speichern();
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "gespeichert ✓");
  // Each save schedules its own clearing: the first one ends both.
  tk->vorspulen(999ms);
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "gespeichert ✓");
  tk->vorspulen(1ms);
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "");
}

TEST_F(SchluesselzeileTest, EinzelnesSurrogatImFeldWirdEinErsatzzeichen) {
  starten();
  tippen("");
  // What Tk holds after typing or pasting a lone UTF-16 surrogate.
  tk->rufe({"apply", tk::Wort::liste({"w", "$w insert 0 ab\\ud800cd"}), app->fenster().tok_entry});
  speichern();
  const std::string erwartet = "ab\xEF\xBF\xBD" "cd";
  EXPECT_EQ(app->zustand->token.lesen(), erwartet);
  EXPECT_TRUE(ist_gueltiges_utf8(app->zustand->token.lesen()));
  EXPECT_EQ(datei_inhalt(token_pfad(home.pfad())), R"({"token": "ab\ufffdcd"})");
  EXPECT_EQ(token_laden(token_pfad(home.pfad())), erwartet);
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "gespeichert ✓");
}

// Return saves, as it sends in every other entry.
TEST_F(SchluesselzeileTest, ReturnImSchluesselfeldSpeichert) {
  starten();
  tippen("x");
  taste(app->fenster().tok_entry, "<Return>");
  EXPECT_EQ(app->zustand->token.lesen(), "x");
  EXPECT_EQ(token_laden(token_pfad(home.pfad())), "x");
  EXPECT_EQ(cget(app->fenster().tok_msg, "-text"), "gespeichert ✓");
}

// The first start asks for the key and puts the cursor there; a start with a
// key waits for the service and leaves the focus alone.
TEST_F(SchluesselzeileTest, ErsterStartOhneSchluesselFragtDanach) {
  struct Fall {
    const char* datei;  // the token file's content; null: no file
    bool fokus_im_schluesselfeld;  // and the status line asks for the key
  };
  const Fall faelle[] = {
      {nullptr, true},
      {R"({"token": ""})", true},
      {R"({"token": "tok"})", false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.datei ? f.datei : "keine Datei");
    app.reset();
    tk.reset();
    tk = tk::TkLayer::starten("tandreltest");
    std::filesystem::remove(token_pfad(home.pfad()));
    if (f.datei) std::ofstream(token_pfad(home.pfad())) << f.datei;
    starten();
    // With a key the poller may have failed to connect before the first tick,
    // which then shows the offline text: the line just never asks for the key.
    if (f.fokus_im_schluesselfeld) {
      EXPECT_EQ(cget(app->fenster().status, "-text"), STATUS_SCHLUESSEL_FEHLT);
      EXPECT_EQ(cget(app->fenster().status, "-foreground"), DIM);
    } else {
      EXPECT_NE(cget(app->fenster().status, "-text"), STATUS_SCHLUESSEL_FEHLT);
    }
    EXPECT_EQ(tk->rufe({"focus", "-lastfor", "."}) == app->fenster().tok_entry, f.fokus_im_schluesselfeld);
  }
}

// Saving a key turns the request for one into waiting for the service; saving
// none asks again. An answer already shown is not replaced by a save.
TEST_F(SchluesselzeileTest, SpeichernWechseltZwischenFehltUndVerbinde) {
  starten();
  tippen("tok");
  speichern();
  EXPECT_EQ(cget(app->fenster().status, "-text"), STATUS_VERBINDE);
  EXPECT_EQ(cget(app->fenster().status, "-foreground"), DIM);
  tippen("  ");
  speichern();
  EXPECT_EQ(cget(app->fenster().status, "-text"), STATUS_SCHLUESSEL_FEHLT);

  tk->konfiguriere(app->fenster().status, {"-text", "● plan · Lauf 2", "-foreground", SIGNAL});
  tippen("tok");
  speichern();
  EXPECT_EQ(cget(app->fenster().status, "-text"), "● plan · Lauf 2");
  EXPECT_EQ(cget(app->fenster().status, "-foreground"), SIGNAL);
}

}  // namespace
}  // namespace tandrel::test
