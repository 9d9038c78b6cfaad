#pragma once
// Writing read-only text widgets: a widget is rewritten only when its text
// changed, so an unchanged text keeps its selection and scroll position, and
// a text that only grew at its end (and lost lines at its beginning, as a
// log past its cap does) keeps the selection on the lines it kept.

#include <map>
#include <optional>
#include <string>

#include "tk/tk_layer.hpp"

namespace tandrel {

class TextSetzer {
 public:
  explicit TextSetzer(tk::TkLayer& tk) : tk_(tk) {}

  // Switches the widget to normal, replaces its content (or drops and adds
  // only what changed at either end) and disables it again, unless the widget
  // already holds this text. Returns whether it wrote.
  bool _set(const std::string& widget, const std::string& text);

  // Forgets a widget that is about to go, so a new widget of the same path starts fresh.
  void vergessen(const std::string& widget) { _last_text.erase(widget); }

 private:
  tk::TkLayer& tk_;
  std::map<std::string, std::string> _last_text;
};

}  // namespace tandrel
