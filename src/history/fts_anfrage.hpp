#pragma once
// The history's search input as a full-text query: whatever the user types is
// searched for literally, never read as query syntax.

#include <cstddef>
#include <string>
#include <string_view>

namespace tandrel {

// Bounds of one search input; beyond them the rest is ignored.
inline constexpr std::size_t FTS_ANFRAGE_MAX_BYTES = 1000;
inline constexpr std::size_t FTS_ANFRAGE_MAX_WOERTER = 32;

// The input as an FTS5 query that asks for every word of it: each word in
// double quotes (inner ones doubled), all of them required, the last one also
// as the beginning of a word ("wor"*), so that the list follows typing. Words
// are separated by white space and control characters; invalid UTF-8 is
// replaced; a word of ASCII punctuation only is dropped, as the index holds no
// such word, and so is a repeated word (a repeated last word is then no
// prefix: it is asked for whole). Empty when no word is left. The query goes in as a bound
// parameter, never into the SQL text.
std::string fts_anfrage(std::string_view eingabe);

}  // namespace tandrel
