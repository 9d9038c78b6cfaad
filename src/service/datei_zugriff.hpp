#pragma once
// Bounded reading and atomic replacing of the program's small local files (token file,
// plug-in store, activation list). Nothing here throws.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// The bytes of a regular file of at most max_bytes. Never blocks on a FIFO and does not
// trust the size on record (files under /proc report 0), so at most max_bytes + 1 bytes
// are read. nullopt when the file is larger, is no regular file, or on any other failure.
std::optional<std::string> datei_lesen_begrenzt(const std::filesystem::path& datei, std::size_t max_bytes);

// Replaces ziel with exactly these bytes: a temporary file in the same folder is written,
// flushed to disk and renamed over ziel, so a reader sees the old or the new file, never a
// part. With rechte the file gets those permission bits; without, the default ones of a
// newly created file (0666 reduced by the umask). On failure the temporary file is removed,
// ziel stays as it was and the result is false.
bool datei_atomar_schreiben(const std::filesystem::path& ziel, std::string_view bytes,
                            std::optional<std::filesystem::perms> rechte);

enum class UmbenennenErgebnis { umbenannt, ziel_existiert, fehlgeschlagen };

// Renames alt to neu unless neu already exists; an existing neu is never replaced.
UmbenennenErgebnis umbenennen_ohne_ersetzen(const std::filesystem::path& alt, const std::filesystem::path& neu);

}  // namespace tandrel
