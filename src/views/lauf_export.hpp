#pragma once
// A run taken along: the swarm status document written as a Markdown report
// or as pretty-printed JSON, the file name offered for it, and the writing
// itself. Nothing here needs a display; the view only asks where to write.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "json/json_text.hpp"

namespace tandrel {

enum class ExportArt { markdown, json };

// A fence of backticks longer than every run of backticks in the text (at
// least three), so that no line of the text can close the block it stands in.
std::string code_zaun(std::string_view text);

// The whole run as Markdown: mission, strategist, every maker with model,
// provider, status, safety findings and text, the synthesis with its verdict,
// the timings and the whole live log. Texts are written whole, never cut as
// the view cuts them for display, each inside a code block of its own.
// Members of the wrong type are written as their JSON text; nothing throws
// on what the service sends.
std::string lauf_markdown(const Json& d);

// The document itself, indented by two spaces, non-ASCII kept as UTF-8,
// with a final line break.
std::string lauf_json(const Json& d);

// The name the save dialog offers: "tandrel-lauf-{lauf}-{datum}.md", where
// only letters, digits, '-' and '_' of the run number are kept (at most 32),
// and "tandrel-lauf-{datum}.md" when none remain.
std::string export_vorschlag(const Json& d, std::string_view datum);

// JSON for a path ending in ".json" (any letter case), Markdown otherwise.
ExportArt export_art(const std::filesystem::path& pfad);

// A failed write's reason in German.
std::string schreibfehler_text(std::error_code grund);

// Writes the bytes to pfad atomically (a temporary file beside it, then a
// rename); a symbolic link at pfad stays and its target is replaced. A file
// replaced keeps its permission bits, a new one gets 0666 less the umask, and
// a file without write permission is refused. Returns the reason in German on
// failure, nothing on success.
std::optional<std::string> export_schreiben(const std::filesystem::path& pfad, std::string_view bytes);

}  // namespace tandrel
