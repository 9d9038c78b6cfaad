// The direct chat as the application sees it: the builder hands over to the
// chat view, which owns its widgets and starts its own workers.

#include "app/tandrel_client.hpp"

namespace tandrel {

void TandrelClient::_build_chat(const std::string& frame) {
  chat_ = std::make_unique<ChatAnsicht>(tk_, schrift, zustand, dienst, arbeitspool, lebenszeichen());
  chat_->_build_chat(frame);
}

}  // namespace tandrel
