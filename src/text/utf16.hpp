#pragma once
// UTF-8 and UTF-16, both ways: Windows hands out its command line, its
// environment and its file names in UTF-16, and the program works in UTF-8.

#include <string>
#include <string_view>

namespace tandrel {

// The text in UTF-16. Broken UTF-8 turns into U+FFFD as utf8_ersetzen repairs
// it, so a name that went in broken comes out as the same repaired name.
std::u16string utf16_aus_utf8(std::string_view text);

// The text in UTF-8. A surrogate without its partner (Windows allows them in
// file names) becomes one U+FFFD, so the result is always strict UTF-8.
std::string utf8_aus_utf16(std::u16string_view text);

}  // namespace tandrel
