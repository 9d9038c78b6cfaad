#include "notify/desktop_meldung.hpp"

namespace tandrel {

// Windows has no session bus, and the console sends no notifications of its own there
// yet: the caller sees the notification as not shown.
bool desktop_melden(const DesktopMeldung&, const BusAdresse&, std::chrono::milliseconds, std::chrono::milliseconds) {
  return false;
}

}  // namespace tandrel
