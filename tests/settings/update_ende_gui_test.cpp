// The self-update end to end on this platform: the distributed program in a
// folder of its own downloads a new executable, verifies it, starts the
// restart script and ends; the script swaps the files, starts the new one
// and removes itself.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "settings/update_datei.hpp"
#include "support/dateien.hpp"
#include "support/gui_fixture.hpp"
#include "support/test_ca.hpp"
#include "support/test_server.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// A "new version": a shell script that notes beside itself that it ran,
// padded to the least size an update must have.
std::string neue_fassung() {
  std::string s = "#!/bin/sh\necho lief >> \"$(dirname \"$0\")/neu_lief\"\nexit 0\n";
  while (s.size() < MIN_UPDATE_BYTES) s += "# Auffuellung der neuen Fassung\n";
  return s;
}

bool warte(const std::function<bool()>& pred, std::chrono::milliseconds hoechstens) {
  const auto ende = std::chrono::steady_clock::now() + hoechstens;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > ende) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

TEST(UpdateEndeTest, ProgrammLaedtTauschtUndStartetDieNeueFassung) {
  const std::string neu = neue_fassung();
  TestServer server;
  server.setze("GET", "/tandrel-api/update_meta",
               Antwort{.body = R"({"version": 375, "sha256": ")" + sha256_hex(neu) + R"("})",
                       .headers = {{"Content-Type", "application/json"}}});
  server.setze("GET", "/tandrel/TandrelClient", Antwort{.body = neu});

  TempHome ordner;
  const auto exe = ordner.pfad() / "TandrelClient";
  std::filesystem::copy_file(TANDREL_UPDATEPROBE_EXE, exe);
  const std::string alt = datei_inhalt(exe);

  const std::string api = server.basis_url() + "/tandrel-api";
  const std::string basis = server.basis_url() + "/tandrel";
  const std::string ca = test_zertifikate().ca_pem.string();
  const pid_t pid = fork();
  if (pid == 0) {
    // The restart script's pause, shortened for the test.
    setenv("TANDREL_NEUSTART_WARTEN", "0", 1);
    execl(exe.c_str(), exe.c_str(), api.c_str(), basis.c_str(), ca.c_str(), ordner.pfad().c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  const bool geendet = warte([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 60s);
  if (!geendet) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  ASSERT_TRUE(geendet) << "das Programm endete nicht nach dem Update";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  ASSERT_TRUE(warte([&] { return std::filesystem::exists(ordner.pfad() / "neu_lief"); }, 30s))
      << "die neue Fassung lief nicht";
  EXPECT_TRUE(warte([&] { return !std::filesystem::exists(ordner.pfad() / "_update.sh"); }, 10s));
  EXPECT_EQ(datei_inhalt(exe), neu);
  EXPECT_NE(datei_inhalt(exe), alt);
  struct stat info {};
  ASSERT_EQ(::stat(exe.c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IXUSR);
  EXPECT_FALSE(std::filesystem::exists(ordner.pfad() / "TandrelClient.bak"));
  EXPECT_FALSE(std::filesystem::exists(ordner.pfad() / "TandrelClient_neu"));
  EXPECT_EQ(datei_inhalt(ordner.pfad() / "neu_lief"), "lief\n");
}

}  // namespace
}  // namespace tandrel::test
