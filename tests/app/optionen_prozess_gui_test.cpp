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
#include "support/test_ca.hpp"

namespace tandrel::test {
namespace {

struct Lauf {
  int code = -1;
  std::string aus, fehler;
  std::string ungelesen;  // what the program left of its standard input
};

std::string lesen(const std::filesystem::path& datei) {
  std::ifstream in(datei);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program without a display; its output goes to files in `ordner`.
// Its standard input is a pipe holding `eingabe`, and it runs in a session of
// its own, without a terminal to ask on.
Lauf ausfuehren(const std::vector<std::string>& argumente, const std::filesystem::path& ordner,
                const std::string& eingabe = "") {
  const auto aus = ordner / "aus.txt";
  const auto fehler = ordner / "fehler.txt";
  std::vector<char*> argv{const_cast<char*>(TANDREL_CLIENT_EXE)};
  for (const std::string& a : argumente) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int rohr[2];
  if (pipe(rohr) != 0) return {};
  if (write(rohr[1], eingabe.data(), eingabe.size()) != static_cast<ssize_t>(eingabe.size())) return {};
  close(rohr[1]);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();
    if (dup2(rohr[0], 0) < 0) _exit(126);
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
  char puffer[256];
  for (ssize_t n; (n = read(rohr[0], puffer, sizeof puffer)) > 0;)
    l.ungelesen.append(puffer, static_cast<std::size_t>(n));
  close(rohr[0]);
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

// An encrypted block in the extra root file: OpenSSL would ask for its pass
// phrase on the terminal or, without one, on standard input, and the start
// would wait there. The block is passed over without asking.
TEST(StartProzessTest, VerschluesselteCaDateiFragtNichtNachKennwort) {
  TempHome ordner;
  std::string pem = lesen(test_zertifikate().ca_pem);
  const std::string anfang = "-----BEGIN CERTIFICATE-----\n";
  ASSERT_EQ(pem.rfind(anfang, 0), 0u);
  pem.insert(anfang.size(), "Proc-Type: 4,ENCRYPTED\nDEK-Info: AES-128-CBC,00112233445566778899AABBCCDDEEFF\n\n");
  const auto datei = ordner.pfad() / "verschluesselt.pem";
  std::ofstream(datei) << pem;
  Lauf l = ausfuehren({"--ca-datei", datei.string()}, ordner.pfad(), "geheim\n");
  EXPECT_EQ(l.code, 2);
  EXPECT_EQ(l.fehler, "tandrel-client: Zertifikatsdatei aus --ca-datei enthält kein PEM-Zertifikat\n");
  EXPECT_EQ(l.ungelesen, "geheim\n");
}

}  // namespace
}  // namespace tandrel::test
