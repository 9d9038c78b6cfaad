#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace tandrel {

// The token file in the given home folder: home / ".tandrel_client.json".
std::filesystem::path token_pfad(const std::filesystem::path& home);

// A token file is a few dozen bytes; a larger one is taken for broken, so that a huge or
// endless file cannot hold up the start.
inline constexpr std::size_t TOKEN_DATEI_MAX_BYTES = 64u << 10;

// The string member "token" of the JSON object in the file, unchanged. Any failure (no
// file, no access, not a regular file, larger than TOKEN_DATEI_MAX_BYTES, refused by
// json_lesen, not a JSON object, no string member "token") yields the empty text.
// Never blocks on a FIFO and never throws.
std::string token_laden(const std::filesystem::path& datei);

// Replaces the file with exactly {"token": "..."} and owner-only permissions. The bytes go
// to a temporary file in the same folder that is renamed over the target, so the old file
// stays intact on failure. Returns false on failure and leaves no temporary file. Never throws.
bool token_speichern(const std::filesystem::path& datei, const std::string& token);

}  // namespace tandrel
