#include "tk/titelleiste.hpp"

namespace tandrel {

// On X11 the title bar is the window manager's, which colours it by the desktop's theme.
bool dunkle_titelleiste(tk::TkLayer&, const std::string&) { return false; }

}  // namespace tandrel
