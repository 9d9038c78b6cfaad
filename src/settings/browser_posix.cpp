#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "settings/browser.hpp"

namespace tandrel {
namespace {

std::string browser_fehler(int fehler) { return std::string("Browser-Start fehlgeschlagen: ") + std::strerror(fehler); }

// Runs in the launcher's grandchild, between fork and exec: only calls that
// are safe after a fork in a threaded process. Signals that the console
// ignores or blocks would stay so in the browser; 0, 1 and 2 go to
// /dev/null, and no other descriptor of the console (the toolkit's, a
// transfer's) reaches the browser but the pipe that reports a failed exec.
[[noreturn]] void browser_exec(char* const argv[], int meldung) {
  sigset_t leer;
  ::sigemptyset(&leer);
  ::sigprocmask(SIG_SETMASK, &leer, nullptr);
  for (int nummer = 1; nummer < NSIG; ++nummer) ::signal(nummer, SIG_DFL);
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
  }
  for (int fd = 3; fd < meldung; ++fd) ::close(fd);
  ::close_range(static_cast<unsigned>(meldung) + 1, ~0U, 0);
  ::execvp(argv[0], argv);
  const int fehler = errno;
  [[maybe_unused]] ssize_t geschrieben = ::write(meldung, &fehler, sizeof fehler);
  ::_exit(127);
}

}  // namespace

void im_browser_oeffnen(const std::string& adresse) {
  // Everything the children need is made before the fork: they may not
  // allocate.
  std::string programm = "xdg-open";
  std::string wort = adresse;
  char* argv[] = {programm.data(), wort.data(), nullptr};
  int rohr[2];
  if (::pipe2(rohr, O_CLOEXEC) != 0) throw std::runtime_error(browser_fehler(errno));

  // Started twice removed: the launcher's parent ends at once and is
  // collected here, so xdg-open (which may stay until the browser ends)
  // belongs to the system, which collects it, and no thread of the console
  // waits for it. Its own session keeps it apart from the console's terminal.
  const pid_t mitte = ::fork();
  if (mitte == 0) {
    ::setsid();
    const pid_t enkel = ::fork();
    if (enkel == 0) browser_exec(argv, rohr[1]);
    if (enkel < 0) {
      const int fehler = errno;
      [[maybe_unused]] ssize_t geschrieben = ::write(rohr[1], &fehler, sizeof fehler);
    }
    ::_exit(0);
  }
  const int fork_fehler = errno;
  ::close(rohr[1]);
  if (mitte < 0) {
    ::close(rohr[0]);
    throw std::runtime_error(browser_fehler(fork_fehler));
  }
  int status = 0;
  while (::waitpid(mitte, &status, 0) < 0 && errno == EINTR) {
  }
  // The pipe closes at the exec; before that, a failure writes its errno.
  int fehler = 0;
  ssize_t gelesen = 0;
  do {
    gelesen = ::read(rohr[0], &fehler, sizeof fehler);
  } while (gelesen < 0 && errno == EINTR);
  ::close(rohr[0]);
  if (gelesen == static_cast<ssize_t>(sizeof fehler)) throw std::runtime_error(browser_fehler(fehler));
}

}  // namespace tandrel
