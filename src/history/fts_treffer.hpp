#pragma once
// A guard for snippet(): FTS5 scores every match of a row against every other
// one to place its piece, so a row whose texts hold a searched word thousands
// of times (or a query that names a common word many times) would take
// seconds to minutes. The search asks first how many matches a row holds.

#include <sqlite3.h>

namespace tandrel {

// Rows with more matches than this get no snippet: placing one costs the
// square of the matches, about a millisecond at this bound.
inline constexpr int AUSSCHNITT_MAX_TREFFER = 400;

// Registers treffer_zahl(<fts table>) on the connection: the number of matches
// of the current row (all phrases, all columns). False when FTS5 is missing.
bool fts_treffer_anmelden(sqlite3* db);

}  // namespace tandrel
