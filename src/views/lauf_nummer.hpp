#pragma once
// A run's number as the history and the verdict watcher take it from a
// status document: whole as its key, cut as a row or a notification shows it.

#include <optional>
#include <string>
#include <string_view>

#include "json/json_text.hpp"

namespace tandrel {

// The key of the document's run (see lauf_schluessel_bilden); nullopt for a
// document without a number, text or number: such a state belongs to no run.
std::optional<std::string> lauf_schluessel(const Json& dokument);

// The number of a key on one line, cut to ZAHL_ZEICHEN as every view cuts a
// counter: "lauf-2026-12" for lauf-2026-12-17-0001.
std::string lauf_anzeige(std::string_view schluessel);

}  // namespace tandrel
