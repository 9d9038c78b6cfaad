#pragma once
// Which plug-in folders to try at start, and in which order.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tandrel {

// An activation list is a few lines; a larger file is taken for broken.
inline constexpr std::size_t AKTIVLISTE_MAX_BYTES = 1u << 20;

// The names of the activation list module/plugins_aktiv.json in their order,
// repeats included, or nothing when there is no usable list: the file is
// missing, unreadable or not a JSON object, or `aktiv` is missing or empty.
// A single text counts as a list of that one name; entries that are not texts
// are left out; any other kind of `aktiv` counts as no list.
std::optional<std::vector<std::string>> aktivliste_lesen(const std::filesystem::path& modul_ordner);

// The names to try: the activation list, else every entry of the module folder
// sorted by code point (so upper-case initials come first). Empty when the
// module folder is missing or cannot be listed.
std::vector<std::string> zu_versuchende_namen(const std::filesystem::path& modul_ordner);

// A name the loader may join to the module folder: one plain path component.
// Anything else would let the activation list reach files outside the folder.
bool ist_ordnername(const std::string& name);

}  // namespace tandrel
