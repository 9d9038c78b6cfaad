#pragma once
// How the pipeline text changes from one update to the next: the runs that
// stayed keep their characters in the widget, and a changed run has only
// the part between its unchanged beginning and end replaced. A pipeline of a
// thousand turns then costs the widget what changed, not its 1.2 million
// characters, and a selection or view on the unchanged turns stays.
// Pure text arithmetic, so it needs no display.

#include <optional>
#include <string>
#include <vector>

#include "views/autobahn_modell.hpp"

namespace tandrel {

// A place in a text widget: line from 1, character in the line from 0.
struct TextStelle {
  long zeile = 1;
  long zeichen = 0;

  bool operator==(const TextStelle&) const = default;
};

// Replace the characters in [von, bis) by the runs of neu (text and tag).
struct TextErsetzung {
  TextStelle von, bis;
  std::vector<TextStueck> neu;
};

// The replacements that turn the widget's text `alt` into `neu`, ordered
// from the end of the text to its beginning, so that each one's places are
// still those of the old text when it is made. nullopt: writing the text
// whole costs less (most of it changed, or a text is no valid UTF-8 and so
// reaches the widget repaired, with other lengths).
// astral_breite: how many characters the widget counts for a character
// beyond U+FFFF (Tcl 8.6 keeps them as two halves of a UTF-16 pair).
std::optional<std::vector<TextErsetzung>> text_abgleich(const std::vector<TextStueck>& alt,
                                                        const std::vector<TextStueck>& neu, int astral_breite);

}  // namespace tandrel
