#pragma once
// Reads what the window manager sees of a Tk top-level window. Kept apart
// because Xlib's macros (None, Bool, Status) clash with GoogleTest's names.

#include <chrono>
#include <string>
#include <vector>

#include "tk/tk_layer.hpp"

namespace tandrel::test {

// _NET_WM_ICON of the window's wrapper: width, height, then one ARGB value per pixel.
std::vector<unsigned long> fenster_icon(tk::TkLayer& tk, const std::string& fenster);

}  // namespace tandrel::test

namespace tandrel::test {

// Finds a top-level window of another process by its class and sends it the
// window manager's close request (WM_DELETE_WINDOW). Waits up to the given
// time for the window to appear; returns false when it never did. A program's
// other top-level windows (its settings window) share its class: a name, when
// given, picks the one whose instance name (the main window's: the program's
// name) it is.
bool schliessen_anfordern(const std::string& klasse, std::chrono::milliseconds warten, const std::string& name = "");

}  // namespace tandrel::test

namespace tandrel::test {

// Whether the urgency hint is set on the window that the window manager manages.
bool fenster_dringlich_gesetzt(tk::TkLayer& tk, const std::string& fenster);

}  // namespace tandrel::test
