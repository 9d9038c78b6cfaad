#pragma once
// The plug-in store: one JSON object in the home folder, shared by all plug-ins, behind
// the context's store and load.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "json/json_text.hpp"

namespace tandrel {

// home / ".tandrel_plugins.json"
std::filesystem::path plugin_speicher_pfad(const std::filesystem::path& home);

// A store file larger than this is treated like a broken one; a store that would grow
// beyond it is not written.
inline constexpr std::size_t PLUGIN_SPEICHER_MAX_BYTES = 8u << 20;

class PluginSpeicherFehler : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets member `schluessel` of the store object to `text`; the other members and their order
// stay. A store file that exists but cannot be read or parsed is first renamed aside to
// ".tandrel_plugins.json.bak_{yyyymmdd}_{hhmmss}" (local time, "_2", "_3", ... when taken)
// and then replaced by an object of the one member. Throws PluginSpeicherFehler, leaving
// the store as it was, when the file cannot be written or kept aside, when the store path
// is no regular file, or when the store would exceed PLUGIN_SPEICHER_MAX_BYTES.
// Calls from several threads and from several processes are serialised, the latter through
// the lock file ".tandrel_plugins.json.lock" beside the store, so none loses another's
// member; a lock that another process holds for more than two seconds fails the call.
// A symbolic link in the store's place stays: the file it finally names is written.
// While the file is the one this process wrote last, it is not read again, and only the
// changed member is written anew into the text.
void plugin_speichern(const std::filesystem::path& home, const std::string& schluessel, const std::string& text);

// The value stored under the key, unchanged, or nullopt when the key is absent or on any
// failure (no file, unreadable, too large, not JSON, top level not an object). Never throws.
std::optional<Json> plugin_laden(const std::filesystem::path& home, const std::string& schluessel);

// As plugin_laden, with every number of the value as the file writes it: the form
// that load hands to plug-ins.
std::optional<JsonRoh> plugin_laden_roh(const std::filesystem::path& home, const std::string& schluessel);

}  // namespace tandrel
