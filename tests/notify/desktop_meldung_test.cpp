/*
 * Checks how a notification's text is cleaned, how the session bus address is found, and how a
 * notification reaches a desktop service. The cleaning is tested directly with a table of inputs
 * and again through what the fake service receives. The delivery tests start a fake service, pass
 * its address to the send call and compare the recorded messages with what was sent. Where
 * messages are read back, the test first waits for the expected number, because it then indexes
 * into the list.
 */
#include "notify/desktop_meldung.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <gtest/gtest.h>

#include "support/falscher_meldungsdienst.hpp"
#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

TEST(DesktopMeldungTest, TexteWerdenFuerDieMeldungBereinigt) {
  struct Fall {
    const char* name;
    std::string roh;
    std::size_t grenze;
    bool zeilen;
    bool markup;
    std::string erwartet;
  };
  // The limit counts characters, not bytes, and the ellipsis takes one of them: ten letters at
  // limit 5 become four plus "…", and three four-byte emoji at limit 2 become one plus "…".
  // Masking comes after the cut, so six "<" at limit 3 become two "&lt;" and "…", longer than the
  // limit but with no entity split. Literals such as "\x01" "c" are split because a hex escape
  // would otherwise swallow the following hex digit.
  const Fall faelle[] = {
      {"unverändert", "GO — Lauf 12", 40, false, false, "GO — Lauf 12"},
      {"Markup maskiert", "<b>fett</b> & \"so\"", 40, false, true, "&lt;b&gt;fett&lt;/b&gt; &amp; \"so\""},
      {"ohne Markup roh", "<b>fett</b> &", 40, false, false, "<b>fett</b> &"},
      {"Steuerzeichen", "a\tb\x01" "c\x7f" "d\xc2\x85" "e", 40, false, false, "a b c d e"},
      {"Nullbyte", std::string("a\0b", 3), 40, false, false, "a b"},
      {"Zeile erlaubt", "a\nb", 40, true, false, "a\nb"},
      {"Zeile im Titel", "a\nb", 40, false, false, "a b"},
      {"kein UTF-8", "a\xff\xfe" "b", 40, false, false, "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
      {"gekürzt", "abcdefghij", 5, false, false, "abcd…"},
      {"Emoji bleibt ganz", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 2, false, false,
       "\xF0\x9F\x98\x80…"},
      {"Maskierung nach dem Kürzen", "<<<<<<", 3, false, true, "&lt;&lt;…"},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(meldung_bereinigen(f.roh, f.grenze, f.zeilen, f.markup), f.erwartet) << f.name;
  }
}

// Sets an environment variable for one scope and restores the old value.
class Umgebung {
 public:
  // A null value unsets the variable for the scope. Only the pointer to the name is kept, so the
  // name must outlive the object, as a string literal does.
  Umgebung(const char* name, const char* wert) : name_(name) {
    // Copied before the change, since setenv or unsetenv may invalidate the pointer getenv
    // returned.
    if (const char* alt = std::getenv(name)) alt_ = alt;
    if (wert) {
      setenv(name, wert, 1);
    } else {
      unsetenv(name);
    }
  }
  ~Umgebung() {
    if (alt_) {
      setenv(name_, alt_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  // Empty means the variable was not set before, which the destructor must tell apart from one set
  // to an empty text.
  std::optional<std::string> alt_;
};

TEST(DesktopMeldungTest, SitzungsbusAusDerUmgebungOhneEinenZuStarten) {
  TempHome home;
  // The blank in the folder name makes the last check cover escaping: it must come back as %20.
  const std::filesystem::path laufzeit = home.pfad() / "lauf zeit";
  std::filesystem::create_directory(laufzeit);
  {
    Umgebung a("DBUS_SESSION_BUS_ADDRESS", "unix:path=/x/bus");
    Umgebung x("XDG_RUNTIME_DIR", laufzeit.c_str());
    EXPECT_EQ(sitzungsbus_adresse(), "unix:path=/x/bus");
  }
  Umgebung a("DBUS_SESSION_BUS_ADDRESS", nullptr);
  {
    Umgebung x("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(sitzungsbus_adresse(), std::nullopt);
  }
  Umgebung x("XDG_RUNTIME_DIR", laufzeit.c_str());
  EXPECT_EQ(sitzungsbus_adresse(), std::nullopt) << "no socket named bus";
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  // Zeroed because the copy below adds no terminator; the strict size check leaves room for at
  // least one NUL after the path.
  sockaddr_un adresse{};
  adresse.sun_family = AF_UNIX;
  const std::string pfad = (laufzeit / "bus").string();
  ASSERT_LT(pfad.size(), sizeof(adresse.sun_path));
  pfad.copy(adresse.sun_path, pfad.size());
  // Binding alone creates the socket file. Nothing listens on it, so the lookup must succeed
  // without connecting.
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof(adresse)), 0);
  EXPECT_EQ(sitzungsbus_adresse(), "unix:path=" + home.pfad().string() + "/lauf%20zeit/bus");
  close(s);
}

TEST(DesktopMeldungTest, DerDienstErhaeltTitelTextUndDringlichkeit) {
  FalscherMeldungsdienst dienst;
  EXPECT_TRUE(desktop_melden({"GO — Entwirf <etwas>", "Lauf 12 · URTEIL: GO & mehr", false}, dienst.adresse()));
  // The third field sets the urgency: false arrives as 1, true as 2. The stray byte must arrive as
  // U+FFFD.
  EXPECT_TRUE(desktop_melden({"FEHLGESCHLAGEN — x", "Lauf 13\xff", true}, dienst.adresse()));
  ASSERT_TRUE(dienst.warte_auf(2));
  const std::vector<EmpfangeneMeldung> m = dienst.meldungen();
  EXPECT_EQ(m[0].titel, "GO — Entwirf <etwas>");
  EXPECT_EQ(m[0].text, "Lauf 12 · URTEIL: GO & mehr") << "a server without body-markup shows text as it is";
  EXPECT_EQ(m[0].dringlichkeit, 1);
  EXPECT_EQ(m[0].programm, "Tandrel");
  EXPECT_EQ(m[0].desktop_eintrag, "de.tandrel.TandrelClient");
  EXPECT_EQ(m[1].dringlichkeit, 2);
  EXPECT_EQ(m[1].text, "Lauf 13\xEF\xBF\xBD");
}

TEST(DesktopMeldungTest, MarkupWirdMaskiertWoDerDienstEsDarstellt) {
  FalscherMeldungsdienst dienst({FalscherMeldungsdienst::Verhalten::antworten, {"body", "body-markup"}});
  EXPECT_TRUE(desktop_melden({"<i>Titel</i>", "<a href=\"x\">Lauf</a> & 1", false}, dienst.adresse()));
  // The second message goes to the same address, so it must be masked without the service being
  // asked again.
  EXPECT_TRUE(desktop_melden({"t", "a & b", false}, dienst.adresse()));
  ASSERT_TRUE(dienst.warte_auf(2));
  EXPECT_EQ(dienst.meldungen()[0].titel, "<i>Titel</i>") << "the summary is never markup";
  EXPECT_EQ(dienst.meldungen()[0].text, "&lt;a href=\"x\"&gt;Lauf&lt;/a&gt; &amp; 1");
  EXPECT_EQ(dienst.meldungen()[1].text, "a &amp; b") << "the answer is kept for the bus";
  EXPECT_EQ(dienst.faehigkeiten_anfragen(), 1u) << "asked once per bus";
}

TEST(DesktopMeldungTest, OhneAntwortAufDieFaehigkeitenSchlichterText) {
  FalscherMeldungsdienst dienst({FalscherMeldungsdienst::Verhalten::faehigkeiten_schweigen, {"body-markup"}});
  const std::chrono::milliseconds frage(200);
  EXPECT_TRUE(desktop_melden({"t", "<b>Lauf</b> & 1", false}, dienst.adresse(), frage, frage))
      << "the question's own deadline leaves Notify its time";
  // Must still go out as plain text, now relying on the remembered lack of an answer.
  EXPECT_TRUE(desktop_melden({"t", "x & y", true}, dienst.adresse(), frage, frage));
  ASSERT_TRUE(dienst.warte_auf(2));
  EXPECT_EQ(dienst.meldungen()[0].text, "<b>Lauf</b> & 1") << "without an answer, no markup";
  EXPECT_EQ(dienst.meldungen()[1].text, "x & y");
  EXPECT_EQ(dienst.meldungen()[1].dringlichkeit, 2);
  EXPECT_EQ(dienst.faehigkeiten_anfragen(), 1u) << "a question left unanswered is not asked again";
}

TEST(DesktopMeldungTest, OhneDienstOderBusStillNichts) {
  const std::chrono::milliseconds frist(2000);
  EXPECT_FALSE(desktop_melden({"t", "x", false}, std::string(), frist)) << "no bus";
  EXPECT_FALSE(desktop_melden({"t", "x", false}, std::string("unix:path=/nirgends/bus"), frist));
  EXPECT_FALSE(desktop_melden({"t", "x", false}, std::string("kein:adresse"), frist));
  // Here the bus can be reached but nobody offers the notification service, unlike the addresses
  // above, which lead to no bus.
  FalscherMeldungsdienst leer({FalscherMeldungsdienst::Verhalten::abwesend, {}});
  EXPECT_FALSE(desktop_melden({"t", "x", false}, leer.adresse(), frist)) << "a bus without the service";
}

TEST(DesktopMeldungTest, EinSchweigenderDienstHaeltNurBisZurFrist) {
  FalscherMeldungsdienst dienst({FalscherMeldungsdienst::Verhalten::schweigen, {}});
  const std::chrono::milliseconds frist(300);
  EXPECT_FALSE(desktop_melden({"t", "x", false}, dienst.adresse(), frist, frist));
  // The bus and the library stay usable for the next notification.
  FalscherMeldungsdienst antwortet;
  EXPECT_TRUE(desktop_melden({"t", "x", false}, antwortet.adresse()));
}

}  // namespace
}  // namespace tandrel::test
