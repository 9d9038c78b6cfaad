// The order row's starter as the application sees it.

#include "app/tandrel_client.hpp"

namespace tandrel {

void TandrelClient::_senden() { auftrag_zeile_->_senden(); }

}  // namespace tandrel
