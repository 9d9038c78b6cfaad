// The history's files on POSIX: folder, database and side files owner-only,
// whatever the umask.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "history/verlauf_intern.hpp"

namespace tandrel {
namespace fs = std::filesystem;
namespace verlauf_intern {

namespace {

std::string fehlertext(int fehler) { return std::generic_category().message(fehler); }

}  // namespace

Nebendatei nebendatei(const fs::path& datei, const char* endung) {
  Nebendatei n;
  // lstat: a link is foreign too, SQLite opens the side files without following one.
  struct stat art {};
  if (::lstat((datei.string() + endung).c_str(), &art) != 0) return n;
  if (!S_ISREG(art.st_mode)) {
    n.art = Nebendatei::fremd;
  } else {
    n.art = art.st_size > 0 ? Nebendatei::mit_inhalt : Nebendatei::leer;
  }
  return n;
}

bool ordner_anlegen(const fs::path& ordner, std::string& grund) {
  if (ordner.empty()) return true;
  fs::path teil;
  for (const auto& stueck : ordner) {
    teil /= stueck;
    if (::mkdir(teil.c_str(), 0700) == 0) {
      // mkdir's mode passes through the umask; a new folder is owner-only whatever it is.
      ::chmod(teil.c_str(), 0700);
      continue;
    }
    const int fehler = errno;
    std::error_code ec;
    if (fs::is_directory(teil, ec)) continue;
    grund = teil.string() + ": " + fehlertext(fehler);
    return false;
  }
  return true;
}

bool datei_anlegen(const fs::path& datei, std::string& grund) {
  // O_NONBLOCK: a FIFO in the file's place must not stop the writer here or
  // at the header check.
  const int fd = ::open(datei.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) {
    grund = datei.filename().string() + ": " + fehlertext(errno);
    return false;
  }
  struct stat art {};
  if (::fstat(fd, &art) != 0 || !S_ISREG(art.st_mode)) {
    ::close(fd);
    grund = datei.filename().string() + ": not a regular file";
    return false;
  }
  // Also an older file of wider mode: the history holds what the service said.
  ::fchmod(fd, 0600);
  ::close(fd);
  return true;
}

void nebendateien_schuetzen(const fs::path& datei) {
  for (const char* endung : {"-wal", "-shm"}) {
    const std::string neben = datei.string() + endung;
    ::chmod(neben.c_str(), 0600);
  }
}

}  // namespace verlauf_intern
}  // namespace tandrel
