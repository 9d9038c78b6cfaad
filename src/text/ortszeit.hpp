#pragma once
// A moment in the local time zone as text, for file names and lists.

#include <ctime>
#include <string>

namespace tandrel {

// The time formatted by strftime's format (at most 63 bytes of result);
// empty when the time has no local form.
std::string ortszeit_text(std::time_t zeit, const char* format);

}  // namespace tandrel
