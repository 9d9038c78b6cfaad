#pragma once
// Wrapping a line of names (models, providers, their status) to a width in
// characters. Tk breaks a word that is wider than its line wherever the line
// ends ("deepseek-r1-distill-llama-7" / "0b"); a name broken like that reads
// as two names. Here a line breaks at blanks and, inside a word, only after
// "-", "/" or "." or before "@", so each piece of a name stays whole.

#include <cstddef>
#include <string>
#include <string_view>

namespace tandrel {

// The text with line breaks put in so that no line is longer than `zeichen`
// code points. A piece between two opportunities that is longer than a whole
// line starts a line of its own and only then is broken at the line's end.
// The blanks at a break are dropped; line breaks in the text stay. A width of
// 0 leaves the text as it is.
std::string namen_umbrechen(std::string_view text, std::size_t zeichen);

}  // namespace tandrel
