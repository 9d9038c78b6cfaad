/*
 * Writes the text as it is, adding no line end.
 */
#include "tk/start_ausgabe.hpp"

#include <cstdio>

namespace tandrel {

void start_ausgabe(const std::string& text, bool fehler) { std::fputs(text.c_str(), fehler ? stderr : stdout); }

}  // namespace tandrel
