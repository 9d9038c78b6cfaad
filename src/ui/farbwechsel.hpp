#pragma once
// Switching the palette while the windows are open: every colour of the old
// palette that the new one changes is replaced wherever a widget, a text tag
// or a canvas item holds it, so nothing has to be built again.

#include <string>

#include "ui/aussehen.hpp"

namespace tandrel::tk {
class TkLayer;
}

namespace tandrel {

// Chooses the palette (palette_waehlen) and recolours every window below ".".
// Themed styles are not widgets; whoever made one sets it up again afterwards.
void palette_umschalten(tk::TkLayer& tk, bool hoher_kontrast);

// The recolouring alone, from alt to neu, for the widgets below wurzel.
void farben_umstellen(tk::TkLayer& tk, const std::string& wurzel, const Palette& alt, const Palette& neu);

// The edge an input field shows outside the focus: FELDRAND where the palette
// has one, else the background around it, so that no edge shows.
std::string feldrand_farbe(const Palette& p, const std::string& umgebung);

}  // namespace tandrel
