// Builders and actions whose real code arrives with their own views; until
// then the tab frames stay empty and the buttons do nothing.

#include "app/tandrel_client.hpp"

namespace tandrel {

// FIXME: replace with the swarm view.
void TandrelClient::_build_schwarm(const std::string&) {}
// FIXME: replace with the pipeline view.
void TandrelClient::_build_autobahn(const std::string&) {}
// FIXME: replace with the model pool view.
void TandrelClient::_build_belegschaft(const std::string&) {}
// FIXME: replace with the direct chat.
void TandrelClient::_build_chat(const std::string&) {}
// FIXME: replace with the order submission.
void TandrelClient::_senden() {}
// FIXME: replace with the swarm view's updater.
void TandrelClient::_update_schwarm(const Json&) {}
// FIXME: replace with the pipeline view's updater.
void TandrelClient::_update_autobahn(const Json&) {}
// FIXME: replace with the model pool view's updater.
void TandrelClient::_update_belegschaft(const Json&, const Json&) {}
// FIXME: replace with the settings window.
void TandrelClient::_einstellungen() {}

}  // namespace tandrel
