#pragma once
// What the program says before its window exists: the help, the version and
// why it will not start. On Linux it goes to standard output or error. A
// Windows program of the GUI subsystem has neither: the text goes to the
// console it was started from, if any, and into a message box otherwise.

#include <string>

namespace tandrel {

// fehler: the text says why the program does not start (stderr, a warning box).
void start_ausgabe(const std::string& text, bool fehler);

}  // namespace tandrel
