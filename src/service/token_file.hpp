#pragma once

#include <filesystem>
#include <string>

namespace tandrel {

// The token file in the given home folder: home / ".tandrel_client.json".
std::filesystem::path token_pfad(const std::filesystem::path& home);

// The string member "token" of the JSON object in the file, unchanged. Any failure (no
// file, no access, not a regular file, not strict UTF-8, a byte-order mark, not a JSON
// object, no string member "token") yields the empty text. Never throws.
std::string token_laden(const std::filesystem::path& datei);

// Replaces the file with exactly {"token": "..."} and owner-only permissions. The bytes go
// to a temporary file in the same folder that is renamed over the target, so the old file
// stays intact on failure. Returns false on failure and leaves no temporary file. Never throws.
bool token_speichern(const std::filesystem::path& datei, const std::string& token);

}  // namespace tandrel
