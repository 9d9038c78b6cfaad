#pragma once
// The provider choice in the palette: a themed combo box style and the look
// of its drop-down list.

#include <string>

#include "tk/tk_layer.hpp"
#include "ui/aussehen.hpp"

namespace tandrel {

inline constexpr const char* AUSWAHL_STIL = "Tandrel.TCombobox";

// Sets up the style AUSWAHL_STIL and the option database entries of every
// combo box's drop-down list; calling it again changes nothing.
void auswahl_stil_anlegen(tk::TkLayer& tk, const Schriften& schrift);

}  // namespace tandrel
