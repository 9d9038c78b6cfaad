#include "views/text_setzer.hpp"

namespace tandrel {

bool TextSetzer::_set(const std::string& widget, const std::string& text) {
  auto it = _last_text.find(widget);
  if (it != _last_text.end() && it->second == text) return false;
  _last_text[widget] = text;
  tk_.konfiguriere(widget, {"-state", "normal"});
  tk_.rufe({widget, "delete", "1.0", "end"});
  tk_.rufe({widget, "insert", "end", text});
  tk_.konfiguriere(widget, {"-state", "disabled"});
  return true;
}

}  // namespace tandrel
