// The real program's command line, as a user meets it: --help, --version and
// a wrong call answer and end before Tk starts, so they need no display.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

struct Lauf {
  int code = -1;
  std::string aus, fehler;
};

std::string lesen(const std::filesystem::path& datei) {
  std::ifstream in(datei);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program without a display; its output goes to files in `ordner`.
Lauf ausfuehren(const std::vector<std::string>& argumente, const std::filesystem::path& ordner) {
  const auto aus = ordner / "aus.txt";
  const auto fehler = ordner / "fehler.txt";
  std::vector<char*> argv{const_cast<char*>(TANDREL_CLIENT_EXE)};
  for (const std::string& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    unsetenv("DISPLAY");
    unsetenv("TANDREL_API_URL");
    unsetenv("TANDREL_BASIS_URL");
    unsetenv("TANDREL_CA_FILE");
    setenv("HOME", ordner.c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    int a = open(aus.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int f = open(fehler.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (a < 0 || f < 0 || dup2(a, 1) < 0 || dup2(f, 2) < 0) _exit(126);
    execv(TANDREL_CLIENT_EXE, argv.data());
    _exit(127);
  }
  Lauf l;
  int status = 0;
  if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) l.code = WEXITSTATUS(status);
  l.aus = lesen(aus);
  l.fehler = lesen(fehler);
  return l;
}

TEST(StartProzessTest, HilfeVersionUndFalscherAufrufOhneBildschirm) {
  TempHome ordner;
  struct Fall {
    std::vector<std::string> argumente;
    int code;
    const char* aus_anfang;
    const char* fehler_anfang;
  };
  const Fall faelle[] = {
      {{"--help"}, 0, "Aufruf: tandrel-client [OPTIONEN]\n", ""},
      {{"--version"}, 0, "TandrelClient 374\n", ""},
      {{"--gibt-es-nicht"}, 2, "", "tandrel-client: unbekannte Option\ntandrel-client --help zeigt die Optionen\n"},
      {{"--api"}, 2, "", "tandrel-client: --api braucht einen Wert\ntandrel-client --help zeigt die Optionen\n"},
      {{"--api", "http://127.0.0.1/tandrel-api"}, 2, "", "tandrel-client: Adresse aus --api abgelehnt: "},
      {{"--api", "https://a..b/tandrel-api"}, 2, "", "tandrel-client: Adresse aus --api abgelehnt: "},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.argumente.front());
    Lauf l = ausfuehren(f.argumente, ordner.pfad());
    EXPECT_EQ(l.code, f.code) << l.fehler;
    EXPECT_EQ(l.aus.rfind(f.aus_anfang, 0), 0u) << l.aus;
    EXPECT_EQ(l.fehler.rfind(f.fehler_anfang, 0), 0u) << l.fehler;
    if (*f.aus_anfang == '\0') {
      EXPECT_EQ(l.aus, "");
    }
    if (*f.fehler_anfang == '\0') {
      EXPECT_EQ(l.fehler, "");
    }
    // A wrong call prints its line and the hint, a refused address its line only.
    if (f.code == 2) {
      const bool aufruf = l.fehler.find("Adresse aus") == std::string::npos;
      EXPECT_EQ(std::count(l.fehler.begin(), l.fehler.end(), '\n'), aufruf ? 2 : 1) << l.fehler;
    }
  }
}

}  // namespace
}  // namespace tandrel::test
