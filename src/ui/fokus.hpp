#pragma once
// The keyboard focus mark of the dark look: an outline in SIGNAL around the
// widget that has the focus, instead of X11's grey ring. Outside the focus the
// outline takes the colour around the widget, so it cannot be seen.

#include <string>

namespace tandrel::tk {
class TkLayer;
}

namespace tandrel {

inline constexpr int FOKUS_BREITE = 2;

// Gives one classic widget (button, entry, label …) the outline; umgebung is
// the background around it. A button filled with SIGNAL would hide an outline
// of its own colour, so it shows its colours swapped while it has the focus.
void fokus_rand(tk::TkLayer& tk, const std::string& widget, const std::string& umgebung);

// Gives every button and entry below wurzel, and every text widget that takes
// input, the outline in the background of its parent; widgets that draw a
// ring of their own (a plug-in's choice) keep it.
void fokus_rand_ueberall(tk::TkLayer& tk, const std::string& wurzel);

}  // namespace tandrel
