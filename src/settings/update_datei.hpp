#pragma once
// The downloaded executable: tested in memory, written beside the running one
// only when it passed, and never left behind after a failure.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "files/pruefsumme.hpp"

namespace tandrel {

// A real build is several megabytes; anything smaller is an error page or a cut.
inline constexpr std::size_t MIN_UPDATE_BYTES = 1'000'000;

// Size test, then digest test against `erwartet` (empty never matches), then
// the bytes go to `neu` through a temporary file, executable, so a partial file
// never carries that name. Nothing on success, else the failure's message;
// after a failure no file is left at `neu`, not even one from an earlier try.
std::optional<std::string> update_pruefen_und_schreiben(std::string_view bytes, const std::string& erwartet,
                                                        const std::filesystem::path& neu);

// Removes `neu` if it exists; a failure to remove is ignored.
void neu_entfernen(const std::filesystem::path& neu);

}  // namespace tandrel
