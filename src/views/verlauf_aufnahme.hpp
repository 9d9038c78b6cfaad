#pragma once
// What the run history stores of a swarm status document: the run's key, the
// texts the search covers, the list's columns and the document itself.
// Runs on the history's writer thread, never on the UI thread: writing a
// large document out as text takes milliseconds.

#include <cstdint>
#include <optional>
#include <string>

#include "service/json_text.hpp"
#include "service/verlauf_speicher.hpp"

namespace tandrel {

// The run's number as its key, nullopt for a document without one: such a
// state belongs to no run and is not kept.
std::optional<std::string> verlauf_schluessel(const Json& dokument);

// The verdict is read from the synthesis as the swarm view reads it.
VerlaufLauf verlauf_lauf(const Json& dokument, const std::string& dienst, const std::string& signatur,
                         std::int64_t zeit);

}  // namespace tandrel
