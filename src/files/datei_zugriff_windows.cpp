#include <windows.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "files/datei_zugriff.hpp"
#include "files/datei_zugriff_intern.hpp"

namespace tandrel {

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
    std::this_thread::sleep_for(datei_intern::SPERR_TAKT);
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
    temporaer = datei_intern::ordner_von(ziel) / (ziel.filename().wstring() + L".tmp-" + std::to_wstring(zufall()));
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

}  // namespace tandrel
