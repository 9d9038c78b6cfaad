#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/datei_zugriff.hpp"
#include "settings/neustart.hpp"

namespace tandrel {

namespace {

constexpr const char* SHELL = "/bin/sh";

// Everything below runs between fork and exec of a threaded program, so it uses only
// async-signal-safe calls and memory prepared before the fork.

[[noreturn]] void melden_und_enden(int fehler_fd, int fehler) {
  [[maybe_unused]] const ssize_t geschrieben = ::write(fehler_fd, &fehler, sizeof fehler);
  ::_exit(127);
}

void bereich_schliessen(unsigned von, unsigned bis, int grenze) {
  if (von > bis) {
    return;
  }
#ifdef SYS_close_range
  if (::syscall(SYS_close_range, von, bis, 0u) == 0) {
    return;
  }
#endif
  for (unsigned fd = von; fd <= bis && fd < static_cast<unsigned>(grenze); ++fd) {
    ::close(static_cast<int>(fd));
  }
}

// Ignored signals and a blocked signal mask of the calling thread would survive the exec.
void signale_zuruecksetzen() {
  for (int signal = 1; signal < NSIG; ++signal) {
    ::signal(signal, SIG_DFL);
  }
  sigset_t leer;
  ::sigemptyset(&leer);
  ::sigprocmask(SIG_SETMASK, &leer, nullptr);
}

// Only 0, 1 and 2 (all on /dev/null) and the error pipe stay open: descriptors of the
// toolkit or of a network transfer must not live on in the script and the new program.
[[noreturn]] void enkel_starten(char* const argv[], int fehler_fd, int grenze) {
  signale_zuruecksetzen();
  if (fehler_fd < 3) {
    fehler_fd = ::fcntl(fehler_fd, F_DUPFD_CLOEXEC, 3);
    if (fehler_fd < 0) {
      ::_exit(127);
    }
  }
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0 || ::dup2(null, 0) < 0 || ::dup2(null, 1) < 0 || ::dup2(null, 2) < 0) {
    melden_und_enden(fehler_fd, errno);
  }
  const auto fd = static_cast<unsigned>(fehler_fd);
  bereich_schliessen(3, fd - 1, grenze);
  bereich_schliessen(fd + 1, ~0u, grenze);
  ::execv(SHELL, argv);
  melden_und_enden(fehler_fd, errno);
}

int descriptor_grenze() {
  rlimit grenze{};
  if (::getrlimit(RLIMIT_NOFILE, &grenze) != 0 || grenze.rlim_cur == RLIM_INFINITY || grenze.rlim_cur > (1u << 20)) {
    return 1 << 20;
  }
  return static_cast<int>(grenze.rlim_cur);
}

std::string start_fehler(int fehler) { return std::string("Start fehlgeschlagen: ") + std::strerror(fehler); }

}  // namespace

NeustartDateien neustart_dateien(const std::filesystem::path& exe) {
  const std::filesystem::path ordner = exe.parent_path();
  return {exe, ordner / "TandrelClient_neu", ordner / "_update.sh"};
}

std::filesystem::path laufende_exe() {
  constexpr const char* LINK = "/proc/self/exe";
  std::error_code fehler;
  const std::filesystem::path link = std::filesystem::read_symlink(LINK, fehler);
  if (fehler) {
    throw std::runtime_error("Programmpfad unbekannt");
  }
  // stat follows the link to the running file even when no name leads to it any more.
  const auto kennung = [](const std::filesystem::path& pfad) -> std::optional<ExeKennung> {
    struct stat info {};
    if (::stat(pfad.c_str(), &info) != 0) {
      return std::nullopt;
    }
    return ExeKennung{static_cast<std::uintmax_t>(info.st_dev), static_cast<std::uintmax_t>(info.st_ino)};
  };
  return exe_aus_link(link.string(), kennung(LINK), kennung);
}

// The script runs as a grandchild in a session of its own: it has no terminal, is not
// our child (nobody has to reap it) and survives the program's end. Its failures up to
// the exec come back through a pipe that the exec closes.
void neustart_starten(const NeustartDateien& d) {
  if (!datei_atomar_schreiben(d.skript, posix_neustart_skript(), std::filesystem::perms::owner_all)) {
    throw std::runtime_error("Skript nicht schreibbar");
  }

  std::vector<std::string> woerter = {SHELL, d.skript.string(), d.exe.string(), d.neu.string()};
  std::vector<char*> argv;
  for (auto& wort : woerter) {
    argv.push_back(wort.data());
  }
  argv.push_back(nullptr);
  const int grenze = descriptor_grenze();

  int rohr[2];
  if (::pipe2(rohr, O_CLOEXEC) != 0) {
    throw std::runtime_error(start_fehler(errno));
  }
  const pid_t kind = ::fork();
  if (kind < 0) {
    const int fehler = errno;
    ::close(rohr[0]);
    ::close(rohr[1]);
    throw std::runtime_error(start_fehler(fehler));
  }
  if (kind == 0) {
    ::close(rohr[0]);
    if (::setsid() < 0) {
      melden_und_enden(rohr[1], errno);
    }
    const pid_t enkel = ::fork();
    if (enkel < 0) {
      melden_und_enden(rohr[1], errno);
    }
    if (enkel == 0) {
      enkel_starten(argv.data(), rohr[1], grenze);
    }
    ::_exit(0);
  }

  ::close(rohr[1]);
  int status = 0;
  while (::waitpid(kind, &status, 0) < 0 && errno == EINTR) {
  }
  int fehler = 0;
  ssize_t gelesen;
  do {
    gelesen = ::read(rohr[0], &fehler, sizeof fehler);
  } while (gelesen < 0 && errno == EINTR);
  ::close(rohr[0]);
  if (gelesen == static_cast<ssize_t>(sizeof fehler)) {
    throw std::runtime_error(start_fehler(fehler));
  }
}

}  // namespace tandrel
