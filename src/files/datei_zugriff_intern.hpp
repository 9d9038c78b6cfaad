#pragma once
// What the platform halves of the file access (datei_zugriff_posix.cpp and
// datei_zugriff_windows.cpp) share with the portable part.

#include <chrono>
#include <filesystem>

namespace tandrel::datei_intern {

// The folder a file lies in, "." for a bare name: a temporary file goes beside its
// target, so that renaming it over the target never crosses a file system.
std::filesystem::path ordner_von(const std::filesystem::path& datei);

// How long a taker waits between two tries of a held lock: short, because a holder that
// stores again and again frees the lock only for moments.
inline constexpr std::chrono::milliseconds SPERR_TAKT{2};

}  // namespace tandrel::datei_intern
