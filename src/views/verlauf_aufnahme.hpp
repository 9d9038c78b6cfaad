#pragma once
// What the run history stores of a swarm status document: the run's key, the
// texts the search covers, the list's columns and the document itself.
// Runs on the history's writer thread, never on the UI thread: writing a
// large document out as text takes milliseconds.

#include <cstdint>
#include <string>

#include "history/verlauf_speicher.hpp"
#include "json/json_text.hpp"

namespace tandrel {

// The document's run under its key (lauf_schluessel; "?" without one). The
// strategist is kept by its text, as the makers and the synthesis are. The
// verdict is read from the synthesis as the swarm view reads it.
VerlaufLauf verlauf_lauf(const Json& dokument, const std::string& dienst, const std::string& signatur,
                         std::int64_t zeit);

}  // namespace tandrel
