#include "service/token_file.hpp"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "service/json_text.hpp"

#ifdef _WIN32
#include <fstream>
#include <iterator>
#include <system_error>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#endif

namespace tandrel {

namespace {

#ifdef _WIN32

std::optional<std::string> datei_lesen(const std::filesystem::path& datei) {
  std::error_code fehler;
  if (!std::filesystem::is_regular_file(datei, fehler)) {
    return std::nullopt;
  }
  std::ifstream ein(datei, std::ios::binary);
  if (!ein) {
    return std::nullopt;
  }
  // One byte more than allowed tells a file at the limit from a larger one.
  std::string bytes(TOKEN_DATEI_MAX_BYTES + 1, '\0');
  ein.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (ein.bad()) {
    return std::nullopt;
  }
  bytes.resize(static_cast<std::size_t>(ein.gcount()));
  if (bytes.size() > TOKEN_DATEI_MAX_BYTES) {
    return std::nullopt;
  }
  return bytes;
}

#else

// O_NONBLOCK keeps the open from hanging on a FIFO; for regular files it changes nothing.
// The size on record is not trusted: files under /proc report 0 and may never end, so at
// most one byte more than allowed is read.
std::optional<std::string> datei_lesen(const std::filesystem::path& datei) {
  const int fd = ::open(datei.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::uintmax_t>(info.st_size) > TOKEN_DATEI_MAX_BYTES) {
    ::close(fd);
    return std::nullopt;
  }
  std::string bytes(TOKEN_DATEI_MAX_BYTES + 1, '\0');
  std::size_t gefuellt = 0;
  while (gefuellt < bytes.size()) {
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
  if (gefuellt > TOKEN_DATEI_MAX_BYTES) {
    return std::nullopt;
  }
  bytes.resize(gefuellt);
  return bytes;
}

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

#endif

}  // namespace

std::filesystem::path token_pfad(const std::filesystem::path& home) { return home / ".tandrel_client.json"; }

std::string token_laden(const std::filesystem::path& datei) {
  try {
    const auto bytes = datei_lesen(datei);
    if (!bytes) {
      return {};
    }
    const auto wert = json_lesen(*bytes);
    if (!wert || !wert->is_object()) {
      return {};
    }
    const auto eintrag = wert->find("token");
    if (eintrag == wert->end() || !eintrag->is_string()) {
      return {};
    }
    return eintrag->get<std::string>();
  } catch (...) {
    return {};
  }
}

#ifdef _WIN32

bool token_speichern(const std::filesystem::path& datei, const std::string& token) {
  try {
    Json inhalt = Json::object();
    inhalt["token"] = token;
    const std::string bytes = json_schreiben(inhalt);
    std::ofstream aus(datei, std::ios::binary | std::ios::trunc);
    aus.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    aus.close();
    return !aus.fail();
  } catch (...) {
    return false;
  }
}

#else

bool token_speichern(const std::filesystem::path& datei, const std::string& token) {
  // Everything that may throw happens before the temporary file exists, so no exception
  // can leave it behind.
  std::string bytes;
  std::vector<char> vorlage;
  std::filesystem::path ordner;
  try {
    Json inhalt = Json::object();
    inhalt["token"] = token;
    bytes = json_schreiben(inhalt);
    ordner = datei.parent_path();
    if (ordner.empty()) {
      ordner = ".";
    }
    const std::string name = (ordner / (datei.filename().string() + ".tmp-XXXXXX")).string();
    vorlage.assign(name.begin(), name.end());
    vorlage.push_back('\0');
  } catch (...) {
    return false;
  }

  const int fd = ::mkostemp(vorlage.data(), O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  const char* temporaer = vorlage.data();
  // mkostemp already uses 0600; fchmod makes that explicit and independent of the platform.
  bool erfolg = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && alles_schreiben(fd, bytes) && ::fsync(fd) == 0;
  if (::close(fd) != 0) {
    erfolg = false;
  }
  if (erfolg && std::rename(temporaer, datei.c_str()) == 0) {
    ordner_sichern(ordner);
    return true;
  }
  ::unlink(temporaer);
  return false;
}

#endif

}  // namespace tandrel
