#pragma once
// Darkens the native title bar where the platform offers it (Windows 10/11
// through the Desktop Window Manager). Elsewhere it does nothing.

#include <string>

namespace tandrel::tk {
class TkLayer;
}

namespace tandrel {

// Returns true when the platform calls were made; failures are swallowed.
bool dunkle_titelleiste(tk::TkLayer& tk, const std::string& root);

}  // namespace tandrel
