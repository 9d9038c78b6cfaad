#include "ui/leer_hinweis.hpp"

#include <vector>

#include "tk/bausteine.hpp"
#include "tk/tk_layer.hpp"

namespace tandrel {

void LeerHinweis::bauen(const std::string& eltern) {
  eltern_ = eltern;
  label_ = tk_.widget(
      "label", eltern,
      {"-text", "", "-font", schrift_.c9, "-background", INK, "-foreground", DIM, "-anchor", "w", "-justify", "left"});
  // Long enough to wrap in a narrow window; it follows the tab's width.
  tk::umbruch_an_breite(tk_, label_);
}

void LeerHinweis::zeigen(const std::optional<std::string>& text) {
  if (text == gezeigt_) return;
  if (!text) {
    tk_.rufe({"pack", "forget", label_});
  } else {
    tk_.konfiguriere(label_, {"-text", *text});
    if (!gezeigt_) {
      // Above the tab's own rows, which stay where they are beneath it.
      tk::Woerter packen{"-fill", "x", "-padx", 18, "-pady", tk::paar(10, 2)};
      const std::vector<std::string> da = tk_.rufe_liste({"pack", "slaves", eltern_});
      if (!da.empty()) packen.insert(packen.end(), {"-before", da.front()});
      tk_.pack(label_, packen);
    }
  }
  gezeigt_ = text;
}

}  // namespace tandrel
