#pragma once
// The user's preferences in a small JSON file beside the token file. Owner-only
// and replaced atomically like the token file; a missing, unreadable or broken
// file reads as the defaults, so a bad file never stops the start.

#include <cstddef>
#include <filesystem>

namespace tandrel {

struct Vorlieben {
  // Desktop notification and urgency hint when a run is decided in the background.
  bool benachrichtigungen = true;
  // The palette "Hoher Kontrast" instead of the default one.
  bool hoher_kontrast = false;
};

// home / ".tandrel_client_einstellungen.json"
std::filesystem::path vorlieben_pfad(const std::filesystem::path& home);

// A preferences file holds a few dozen bytes; a larger one counts as broken.
inline constexpr std::size_t VORLIEBEN_DATEI_MAX_BYTES = 64u << 10;

// The preferences in the file; each member that is missing or of the wrong type
// keeps its default. Never throws and never blocks on a FIFO.
Vorlieben vorlieben_laden(const std::filesystem::path& datei);

// Writes the preferences, keeping members of the file this version does not know
// (a newer version may have written them). A symbolic link at datei stays and
// its target is replaced, owner-only. False on failure (also for a link in a
// loop or into a missing folder); the old file then stays as it was. Never throws.
bool vorlieben_speichern(const std::filesystem::path& datei, const Vorlieben& v);

}  // namespace tandrel
