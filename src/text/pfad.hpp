#pragma once
// File names cross between the program's UTF-8 text and std::filesystem::path
// here, and only here. On Windows a path made from a plain std::string is read
// in the system's code page, and path::string() is no file name fopen can
// open: names beyond that code page ("C:\Users\Łukasz") would be mangled.

#include <filesystem>
#include <string>
#include <string_view>

namespace tandrel {

// The path a UTF-8 text names. Broken UTF-8 is repaired as utf8_ersetzen does
// on Windows; Linux takes the bytes as they are, as its file names are.
std::filesystem::path pfad_aus_utf8(std::string_view text);

// The path as UTF-8 text, for the user, for Tcl, for SQLite and for messages.
// Never throws: what has no UTF-8 form (a lone surrogate on Windows) becomes
// U+FFFD.
std::string pfad_als_utf8(const std::filesystem::path& pfad);

}  // namespace tandrel
