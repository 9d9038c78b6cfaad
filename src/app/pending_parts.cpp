// Builders and actions whose real code arrives with their own views; until
// then the tab frames stay empty and the buttons do nothing.

#include "app/tandrel_client.hpp"

namespace tandrel {

// FIXME: replace with the settings window.
void TandrelClient::_einstellungen() {}

}  // namespace tandrel
