#pragma once
// The verdict of a synthesis text: the first "URTEIL:" (any letter case),
// then any white space including line breaks, then GO or NACHBESSERN.

#include <optional>
#include <string>
#include <string_view>

namespace tandrel {

// "GO" or "NACHBESSERN", upper-cased, or nothing. Linear in the text's length
// and without recursion, so a text of many megabytes or of a million blanks
// costs one pass.
std::optional<std::string> urteil_finden(std::string_view text);

}  // namespace tandrel
