#ifndef _WIN32

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "settings/browser.hpp"

extern char** environ;

namespace tandrel {
namespace {

std::string browser_fehler(int fehler) { return std::string("Browser-Start fehlgeschlagen: ") + std::strerror(fehler); }

void spawn_pruefen(int ergebnis) {
  if (ergebnis != 0) throw std::runtime_error(browser_fehler(ergebnis));
}

// The spawn's settings, from the start until the spawn has returned.
struct StartVorgaben {
  StartVorgaben() {
    spawn_pruefen(::posix_spawnattr_init(&attr));
    if (const int fehler = ::posix_spawn_file_actions_init(&aktionen); fehler != 0) {
      ::posix_spawnattr_destroy(&attr);
      spawn_pruefen(fehler);
    }
  }
  ~StartVorgaben() {
    ::posix_spawn_file_actions_destroy(&aktionen);
    ::posix_spawnattr_destroy(&attr);
  }
  StartVorgaben(const StartVorgaben&) = delete;
  StartVorgaben& operator=(const StartVorgaben&) = delete;

  posix_spawnattr_t attr;
  posix_spawn_file_actions_t aktionen;
};

}  // namespace

void im_browser_oeffnen(const std::string& adresse) {
  StartVorgaben v;
  // Signals that the console ignores or blocks would stay so in the browser;
  // its own session keeps it apart from the console's terminal.
  sigset_t alle;
  sigset_t leer;
  ::sigfillset(&alle);
  ::sigemptyset(&leer);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
  flags |= POSIX_SPAWN_SETSID;
#endif
  spawn_pruefen(::posix_spawnattr_setsigdefault(&v.attr, &alle));
  spawn_pruefen(::posix_spawnattr_setsigmask(&v.attr, &leer));
  spawn_pruefen(::posix_spawnattr_setflags(&v.attr, flags));
  // Only 0, 1 and 2, all on /dev/null: the launcher and the browser it starts
  // get no descriptor of the toolkit or of a network transfer, and write
  // nothing into the console's output.
  spawn_pruefen(::posix_spawn_file_actions_addopen(&v.aktionen, 0, "/dev/null", O_RDONLY, 0));
  spawn_pruefen(::posix_spawn_file_actions_addopen(&v.aktionen, 1, "/dev/null", O_WRONLY, 0));
  spawn_pruefen(::posix_spawn_file_actions_adddup2(&v.aktionen, 1, 2));
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  spawn_pruefen(::posix_spawn_file_actions_addclosefrom_np(&v.aktionen, 3));
#endif

  std::string programm = "xdg-open";
  std::string wort = adresse;
  char* argv[] = {programm.data(), wort.data(), nullptr};
  pid_t kind = 0;
  spawn_pruefen(::posix_spawnp(&kind, programm.c_str(), &v.aktionen, &v.attr, argv, environ));

  // xdg-open may stay until the browser ends; its exit status is of no use,
  // but it must be collected, or it would stay behind as a zombie.
  const auto abholen = [kind] {
    int status = 0;
    while (::waitpid(kind, &status, 0) < 0 && errno == EINTR) {
    }
  };
  try {
    std::thread(abholen).detach();
  } catch (const std::system_error&) {
    // Without a thread the child is collected now if it has ended already;
    // otherwise it stays a zombie until the console ends.
    int status = 0;
    ::waitpid(kind, &status, WNOHANG);
  }
}

}  // namespace tandrel

#endif
