// The settings window as the application sees it: the gear button hands over
// to the settings object, which owns the window and starts its own workers.

#include "app/tandrel_client.hpp"

namespace tandrel {

void TandrelClient::_einstellungen() { einstellungen_->_einstellungen(); }

}  // namespace tandrel
