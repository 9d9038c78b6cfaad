#include "files/datei_zugriff.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <system_error>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#endif

namespace tandrel {

namespace {

std::filesystem::path ordner_von(const std::filesystem::path& datei) {
  std::filesystem::path ordner = datei.parent_path();
  return ordner.empty() ? std::filesystem::path(".") : ordner;
}

// How long a taker waits between two tries of a held lock: short, because a holder that
// stores again and again frees the lock only for moments.
constexpr std::chrono::milliseconds SPERR_TAKT{2};

}  // namespace

Endpfad verknuepfungen_folgen(const std::filesystem::path& pfad) {
  namespace fs = std::filesystem;
  constexpr int max_verknuepfungen = 40;
  try {
    fs::path jetzt = pfad;
    for (int schritt = 0; schritt <= max_verknuepfungen; ++schritt) {
      std::error_code code;
      const fs::file_status status = fs::symlink_status(jetzt, code);
      if (status.type() != fs::file_type::symlink) {
        // What else goes wrong here (no access, a missing folder) the write itself reports.
        if (schritt > 0 && status.type() == fs::file_type::not_found && !fs::is_directory(ordner_von(jetzt), code)) {
          return {jetzt, EndpfadFehler::ziel_ordner_fehlt};
        }
        return {jetzt, EndpfadFehler::keiner};
      }
      const fs::path ziel = fs::read_symlink(jetzt, code);
      if (code || ziel.empty()) {
        return {pfad, EndpfadFehler::unlesbar};
      }
      jetzt = ziel.is_absolute() ? ziel : ordner_von(jetzt) / ziel;
    }
    return {pfad, EndpfadFehler::kreis};
  } catch (...) {
    return {pfad, EndpfadFehler::unlesbar};
  }
}

#ifdef _WIN32

namespace {

std::optional<DateiKennung> kennung_von(HANDLE griff) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(griff, &info)) {
    return std::nullopt;
  }
  DateiKennung k;
  k.geraet = info.dwVolumeSerialNumber;
  k.nummer = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  k.groesse = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  // 100-nanosecond ticks.
  k.geaendert_ns = static_cast<std::int64_t>(
      ((static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) | info.ftLastWriteTime.dwLowDateTime) *
      100);
  return k;
}

}  // namespace

std::optional<DateiKennung> datei_kennung(const std::filesystem::path& datei) {
  const HANDLE griff =
      ::CreateFileW(datei.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (griff == INVALID_HANDLE_VALUE) {
    return std::nullopt;
  }
  auto kennung = kennung_von(griff);
  ::CloseHandle(griff);
  return kennung;
}

DateiSperre::DateiSperre(const std::filesystem::path& sperrdatei, std::chrono::milliseconds geduld)
    : datei_(sperrdatei) {
  const auto ende = std::chrono::steady_clock::now() + geduld;
  const HANDLE griff = ::CreateFileW(sperrdatei.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  if (griff == INVALID_HANDLE_VALUE) {
    return;
  }
  for (;;) {
    OVERLAPPED bereich{};
    if (::LockFileEx(griff, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &bereich)) {
      griff_ = griff;
      zustand_ = Zustand::gehalten;
      return;
    }
    const bool belegt = ::GetLastError() == ERROR_LOCK_VIOLATION;
    if (!belegt || std::chrono::steady_clock::now() >= ende) {
      zustand_ = belegt ? Zustand::belegt : Zustand::fehlgeschlagen;
      ::CloseHandle(griff);
      return;
    }
    std::this_thread::sleep_for(SPERR_TAKT);
  }
}

DateiSperre::~DateiSperre() {
  if (griff_ != nullptr) {
    OVERLAPPED bereich{};
    ::UnlockFileEx(griff_, 0, 1, 0, &bereich);
    ::CloseHandle(griff_);
  }
}

std::optional<std::string> datei_lesen_begrenzt(const std::filesystem::path& datei, std::size_t max_bytes) {
  try {
    std::error_code fehler;
    if (!std::filesystem::is_regular_file(datei, fehler)) {
      return std::nullopt;
    }
    std::ifstream ein(datei, std::ios::binary);
    if (!ein) {
      return std::nullopt;
    }
    // One byte more than allowed tells a file at the limit from a larger one.
    std::string bytes(max_bytes + 1, '\0');
    ein.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (ein.bad()) {
      return std::nullopt;
    }
    bytes.resize(static_cast<std::size_t>(ein.gcount()));
    if (bytes.size() > max_bytes) {
      return std::nullopt;
    }
    return bytes;
  } catch (...) {
    return std::nullopt;
  }
}

bool datei_atomar_schreiben(const std::filesystem::path& ziel, std::string_view bytes,
                            std::optional<std::filesystem::perms> rechte, std::error_code* grund) {
  std::filesystem::path temporaer;
  try {
    std::random_device zufall;
    temporaer = ordner_von(ziel) / (ziel.filename().wstring() + L".tmp-" + std::to_wstring(zufall()));
    {
      std::ofstream aus(temporaer, std::ios::binary | std::ios::trunc);
      aus.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      aus.flush();
      if (!aus) {
        if (grund) *grund = std::make_error_code(std::errc::io_error);
        throw std::runtime_error("write");
      }
    }
    if (rechte) {
      std::filesystem::permissions(temporaer, *rechte);
    }
    if (!::MoveFileExW(temporaer.c_str(), ziel.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      if (grund) *grund = std::error_code(static_cast<int>(::GetLastError()), std::system_category());
      throw std::runtime_error("move");
    }
    return true;
  } catch (const std::filesystem::filesystem_error& e) {
    if (grund) *grund = e.code();
    std::error_code fehler;
    std::filesystem::remove(temporaer, fehler);
    return false;
  } catch (...) {
    std::error_code fehler;
    if (!temporaer.empty()) {
      std::filesystem::remove(temporaer, fehler);
    }
    return false;
  }
}

bool datei_schreibgeschuetzt(const std::filesystem::path& pfad) {
  const DWORD merkmale = ::GetFileAttributesW(pfad.c_str());
  return merkmale != INVALID_FILE_ATTRIBUTES && (merkmale & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (merkmale & FILE_ATTRIBUTE_READONLY) != 0;
}

UmbenennenErgebnis umbenennen_ohne_ersetzen(const std::filesystem::path& alt, const std::filesystem::path& neu) {
  if (::MoveFileExW(alt.c_str(), neu.c_str(), MOVEFILE_WRITE_THROUGH)) {
    return UmbenennenErgebnis::umbenannt;
  }
  const DWORD fehler = ::GetLastError();
  return fehler == ERROR_ALREADY_EXISTS || fehler == ERROR_FILE_EXISTS ? UmbenennenErgebnis::ziel_existiert
                                                                       : UmbenennenErgebnis::fehlgeschlagen;
}

#else

namespace {

bool alles_schreiben(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t geschrieben = ::write(fd, bytes.data(), bytes.size());
    if (geschrieben < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(geschrieben));
  }
  return true;
}

// Makes the rename itself durable. A failure here does not undo the already visible
// replacement, so it is ignored.
void ordner_sichern(const std::filesystem::path& ordner) {
  const int fd = ::open(ordner.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

// The umask cannot be read without setting it. /proc tells it without a change; elsewhere
// it is set for a moment to a value that can only narrow what other threads create then.
mode_t aktuelle_umask() {
  if (const auto status = datei_lesen_begrenzt("/proc/self/status", 64u << 10)) {
    const std::size_t stelle = status->find("\nUmask:");
    if (stelle != std::string::npos) {
      char* ende = nullptr;
      const unsigned long wert = std::strtoul(status->c_str() + stelle + 7, &ende, 8);
      if (ende != status->c_str() + stelle + 7 && wert <= 0777) {
        return static_cast<mode_t>(wert);
      }
    }
  }
  static std::mutex umask_sperre;
  const std::lock_guard<std::mutex> sperre(umask_sperre);
  const mode_t alt = ::umask(S_IRWXG | S_IRWXO);
  ::umask(alt);
  return alt;
}

}  // namespace

namespace {

DateiKennung kennung_von(const struct stat& info) {
  DateiKennung k;
  k.geraet = static_cast<std::uint64_t>(info.st_dev);
  k.nummer = static_cast<std::uint64_t>(info.st_ino);
  k.groesse = static_cast<std::uint64_t>(info.st_size);
  k.geaendert_ns = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
  return k;
}

}  // namespace

std::optional<DateiKennung> datei_kennung(const std::filesystem::path& datei) {
  struct stat info {};
  if (::stat(datei.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return kennung_von(info);
}

DateiSperre::DateiSperre(const std::filesystem::path& sperrdatei, std::chrono::milliseconds geduld)
    : datei_(sperrdatei) {
  const auto ende = std::chrono::steady_clock::now() + geduld;
  for (;;) {
    const int fd = ::open(datei_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
    if (fd < 0) {
      return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // The holder before may have removed the file between our open and our lock; a lock
      // on a file no longer under that name guards nothing.
      struct stat offen {};
      struct stat benannt {};
      if (::fstat(fd, &offen) == 0 && ::stat(datei_.c_str(), &benannt) == 0 && offen.st_dev == benannt.st_dev &&
          offen.st_ino == benannt.st_ino) {
        fd_ = fd;
        zustand_ = Zustand::gehalten;
        return;
      }
      ::close(fd);
    } else {
      const int fehler = errno;
      ::close(fd);
      if (fehler != EWOULDBLOCK && fehler != EINTR) {
        return;
      }
    }
    if (std::chrono::steady_clock::now() >= ende) {
      zustand_ = Zustand::belegt;
      return;
    }
    std::this_thread::sleep_for(SPERR_TAKT);
  }
}

DateiSperre::~DateiSperre() {
  if (fd_ >= 0) {
    // Removed while still held, so no later taker can hold a lock on this file.
    ::unlink(datei_.c_str());
    ::close(fd_);
  }
}

// O_NONBLOCK keeps the open from hanging on a FIFO; for regular files it changes nothing.
std::optional<std::string> datei_lesen_begrenzt(const std::filesystem::path& datei, std::size_t max_bytes) {
  if (max_bytes == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  const int fd = ::open(datei.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::uintmax_t>(info.st_size) > max_bytes) {
    ::close(fd);
    return std::nullopt;
  }
  // One byte more than allowed tells a file at the limit from a larger one. The buffer
  // starts at the size on record and grows only while the file goes on, so a small file
  // never costs the whole limit (a plug-in store's is megabytes), nor does what it returns.
  const std::size_t grenze = max_bytes + 1;
  std::string bytes;
  std::size_t gefuellt = 0;
  while (true) {
    if (gefuellt == bytes.size()) {
      if (bytes.size() == grenze) {
        break;
      }
      const std::size_t platz =
          bytes.empty() ? static_cast<std::size_t>(info.st_size) + 1 : bytes.size() * 2;
      try {
        bytes.resize(std::min(grenze, std::max<std::size_t>(platz, 4096)));
      } catch (...) {
        ::close(fd);
        return std::nullopt;
      }
    }
    const ssize_t gelesen = ::read(fd, bytes.data() + gefuellt, bytes.size() - gefuellt);
    if (gelesen == 0) {
      break;
    }
    if (gelesen < 0) {
      if (errno == EINTR) {
        continue;
      }
      ::close(fd);
      return std::nullopt;
    }
    gefuellt += static_cast<std::size_t>(gelesen);
  }
  ::close(fd);
  if (gefuellt > max_bytes) {
    return std::nullopt;
  }
  bytes.resize(gefuellt);
  return bytes;
}

bool datei_atomar_schreiben(const std::filesystem::path& ziel, std::string_view bytes,
                            std::optional<std::filesystem::perms> rechte, std::error_code* grund) {
  // errno of the failing step, taken before any clean-up can change it.
  const auto scheitern = [grund](int nummer) {
    if (grund) *grund = std::error_code(nummer, std::generic_category());
    return false;
  };
  // Everything that may throw happens before the temporary file exists, so no exception
  // can leave it behind.
  std::vector<char> vorlage;
  std::filesystem::path ordner;
  try {
    ordner = ordner_von(ziel);
    const std::string name = (ordner / (ziel.filename().string() + ".tmp-XXXXXX")).string();
    vorlage.assign(name.begin(), name.end());
    vorlage.push_back('\0');
  } catch (...) {
    return scheitern(ENOMEM);
  }
  // mkostemp creates the file with 0600 whatever the umask, so the wanted bits are set
  // explicitly: a replaced file's own, so that a private file stays private, and for a
  // new one those open(O_CREAT, 0666) would give. Set-user-ID and its kin belonged to the
  // old content and are not carried over.
  mode_t modus = 0;
  struct stat bisher {};
  if (rechte) {
    modus = static_cast<mode_t>(*rechte) & 07777;
  } else if (::stat(ziel.c_str(), &bisher) == 0 && S_ISREG(bisher.st_mode)) {
    modus = bisher.st_mode & 0777;
  } else {
    modus = 0666 & ~aktuelle_umask();
  }

  const int fd = ::mkostemp(vorlage.data(), O_CLOEXEC);
  if (fd < 0) {
    return scheitern(errno);
  }
  const char* temporaer = vorlage.data();
  bool erfolg = ::fchmod(fd, modus) == 0 && alles_schreiben(fd, bytes) && ::fsync(fd) == 0;
  int nummer = erfolg ? 0 : errno;
  if (::close(fd) != 0 && erfolg) {
    erfolg = false;
    nummer = errno;
  }
  if (erfolg && std::rename(temporaer, ziel.c_str()) == 0) {
    ordner_sichern(ordner);
    return true;
  }
  if (erfolg) nummer = errno;
  ::unlink(temporaer);
  return scheitern(nummer);
}

// The mode bits as well as access(): root may write any file, yet one without a write bit
// was made read-only on purpose.
bool datei_schreibgeschuetzt(const std::filesystem::path& pfad) {
  struct stat info {};
  if (::stat(pfad.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  if ((info.st_mode & 0222) == 0) {
    return true;
  }
  return ::access(pfad.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

UmbenennenErgebnis umbenennen_ohne_ersetzen(const std::filesystem::path& alt, const std::filesystem::path& neu) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, alt.c_str(), AT_FDCWD, neu.c_str(), RENAME_NOREPLACE) == 0) {
    return UmbenennenErgebnis::umbenannt;
  }
  if (errno == EEXIST) {
    return UmbenennenErgebnis::ziel_existiert;
  }
  // Some file systems know no such rename; only they take the check-then-rename below.
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
    return UmbenennenErgebnis::fehlgeschlagen;
  }
#endif
  struct stat info {};
  if (::lstat(neu.c_str(), &info) == 0) {
    return UmbenennenErgebnis::ziel_existiert;
  }
  if (errno != ENOENT) {
    return UmbenennenErgebnis::fehlgeschlagen;
  }
  return std::rename(alt.c_str(), neu.c_str()) == 0 ? UmbenennenErgebnis::umbenannt
                                                    : UmbenennenErgebnis::fehlgeschlagen;
}

#endif

}  // namespace tandrel
