#pragma once
// The file served as the distributed executable, and its SHA-256 digest that
// /update_meta vouches for.

#include <filesystem>
#include <optional>
#include <string>

namespace tandrel::demo {

// Large enough for the console's size test (at least 1,000,000 bytes).
inline constexpr std::size_t PLATZHALTER_BYTES = 1'200'000;
// The console refuses larger downloads anyway.
inline constexpr std::size_t MAX_EXE_BYTES = 400u << 20;

// A shell script that only says it is a stand-in, padded with comment lines to
// PLATZHALTER_BYTES: should an update ever start it, it explains itself instead
// of failing as an unknown binary.
std::string platzhalter_exe();

// The bytes of the file, or nothing when it cannot be read or is larger than MAX_EXE_BYTES.
std::optional<std::string> exe_lesen(const std::filesystem::path& datei);

// 64 lower-case hexadecimal digits.
std::string sha256_hex(const std::string& bytes);

}  // namespace tandrel::demo
