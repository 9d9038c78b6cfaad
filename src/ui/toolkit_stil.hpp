#pragma once
// The toolkit's own parts in the console's palette and language: what a
// widget does not set itself (a selection, a button under the pointer), the
// ttk styles of the scrollbars, and the dialogs Tk brings along, which on X11
// are Tcl dialogs of its own that read their texts through msgcat and their
// colours from the option database and the ttk styles.

#include "tk/tk_layer.hpp"

namespace tandrel {

// Before any widget is made: the option database's defaults and the ttk styles.
void toolkit_stil_anlegen(tk::TkLayer& tk);

// German texts and the dark look for Tk's file dialog and message box. Runs
// before the first of them is loaded; msgcat loads Tk's German texts then.
void dialoge_vorbereiten(tk::TkLayer& tk);

}  // namespace tandrel
