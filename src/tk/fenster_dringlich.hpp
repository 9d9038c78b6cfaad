#pragma once
// The window's urgency hint: the taskbar or dock marks the window until the
// user turns to it. Tk 8.6 has no command for it, so the platform's own call
// sets it on the window that the window manager sees.

#include <string>

#include "tk/tk_layer.hpp"

namespace tandrel {

// Sets (an) or clears the hint on the top-level window. False where the
// platform has no such hint or the window is not shown yet.
bool fenster_dringlich(tk::TkLayer& tk, const std::string& fenster, bool an);

}  // namespace tandrel
