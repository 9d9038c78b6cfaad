// Which addresses may go to the browser, and the launcher itself, run against
// a stand-in xdg-open that writes down what it got.

#include "settings/browser.hpp"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/dateien.hpp"
#include "support/temp_home.hpp"

namespace tandrel {
namespace {

TEST(BrowserTest, NurSaubereHttpsAdressenSindOeffenbar) {
  struct Fall {
    std::string adresse;
    bool oeffenbar;
  };
  const Fall faelle[] = {
      {"https://console.groq.com/keys", true},
      {"https://x.example/a?b=c&d=%20e#f", true},
      {"https://127.0.0.1:8443/", true},
      {"https://x.example/" + std::string(ADRESSE_HOECHSTENS - 18, 'a'), true},
      {"https://x.example/" + std::string(ADRESSE_HOECHSTENS - 17, 'a'), false},
      {"", false},
      {"https://", false},
      {"https:///pfad", false},
      {"http://x.example/keys", false},
      {"HTTPS://x.example/keys", false},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"x.example/keys", false},
      {" https://x.example", false},
      {"https://x.example/a b", false},
      {"https://x.example/\tb", false},
      {"https://x.example/\nb", false},
      {"https://x.example/\x7f", false},
      {std::string("https://x.example/\0b", 20), false},
      {"https://x.example/\u00a0b", false},      // no-break space
      {"https://x.example/\u202egnp.exe", false},  // right-to-left override
      {"https://bücher.example/", false},
  };
  for (const Fall& f : faelle) EXPECT_EQ(oeffenbare_adresse(f.adresse), f.oeffenbar) << f.adresse;
}

// A folder with a stand-in xdg-open at the front of PATH, for one test.
class BrowserStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Orphans of this process come to it, so the test sees what stays behind.
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    alter_pfad_ = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (ordner.pfad().string() + ":" + alter_pfad_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", alter_pfad_.c_str(), 1);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  }

  // Waits until pred holds; the time only guards against a hang.
  static bool warte_bis(const std::function<bool()>& pred) {
    const auto ende = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > ende) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  test::TempHome ordner;
  std::string alter_pfad_;
};

TEST_F(BrowserStartTest, XdgOpenBekommtDieAdresseAlsEinzigesWortOhneUnsereDeskriptoren) {
  const auto aus = ordner.pfad() / "aus";
  // A descriptor the console holds open without close-on-exec, such as one a
  // library opened, must not reach the browser.
  const int offen = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(offen, 3);
  test::datei_schreiben(ordner.pfad() / "xdg-open",
                        "#!/bin/sh\n"
                        "d='" + ordner.pfad().string() + "'\n"
                        "printf '%s|' \"$#\" \"$@\" > \"$d/args\"\n"
                        "if [ -e /proc/$$/fd/" + std::to_string(offen) + " ]; then f=geerbt; else f=zu; fi\n"
                        "a=$(readlink /proc/$$/fd/1)\n"
                        "echo \"$f\" > \"$d/fd\"\n"
                        "echo \"$a\" > \"$d/aus1\"\n"
                        "echo $$ > \"$d/pid.tmp\" && mv \"$d/pid.tmp\" \"$d/pid\"\n");
  std::filesystem::permissions(ordner.pfad() / "xdg-open", std::filesystem::perms::owner_all);

  // The launcher passes whatever it is given as one word, shell characters included.
  im_browser_oeffnen("https://x.example/a b;$(touch " + aus.string() + ")");
  ::close(offen);

  ASSERT_TRUE(warte_bis([&] { return std::filesystem::exists(ordner.pfad() / "pid"); }));
  EXPECT_EQ(test::datei_inhalt(ordner.pfad() / "args"), "1|https://x.example/a b;$(touch " + aus.string() + ")|");
  EXPECT_FALSE(std::filesystem::exists(aus));
  EXPECT_EQ(test::datei_inhalt(ordner.pfad() / "fd"), "zu\n");
  EXPECT_EQ(test::datei_inhalt(ordner.pfad() / "aus1"), "/dev/null\n");
  // No child of the console stays behind: xdg-open is handed to whoever
  // collects orphans (here the test itself), and the process between them is
  // collected by the launcher, so the only child left to collect is xdg-open.
  const pid_t pid = std::stoi(test::datei_inhalt(ordner.pfad() / "pid"));
  std::vector<pid_t> eingesammelt;
  ASSERT_TRUE(warte_bis([&] {
    const pid_t kind = ::waitpid(-1, nullptr, WNOHANG);
    if (kind > 0) eingesammelt.push_back(kind);
    return kind < 0 || kind == pid;
  }));
  EXPECT_EQ(eingesammelt, std::vector<pid_t>{pid});
}

TEST_F(BrowserStartTest, OhneXdgOpenEineMeldung) {
  setenv("PATH", ordner.pfad().c_str(), 1);
  try {
    im_browser_oeffnen("https://x.example/");
    FAIL() << "kein Fehler";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Browser-Start fehlgeschlagen: ", 0), 0u) << e.what();
  }
}

}  // namespace
}  // namespace tandrel
