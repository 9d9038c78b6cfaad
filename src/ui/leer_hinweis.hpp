#pragma once
// What a tab says while it has nothing to show: one dimmed line at its top,
// above the empty frames, so the user knows the tab is waiting and not broken.

#include <optional>
#include <string>

#include "ui/aussehen.hpp"

namespace tandrel {

inline constexpr const char* LEER_SCHWARM = "Noch kein Lauf — sobald der Dienst antwortet, erscheint er hier.";
inline constexpr const char* LEER_AUTOBAHN = "Noch keine Pipeline — sobald der Dienst antwortet, erscheint sie hier.";
inline constexpr const char* LEER_BELEGSCHAFT =
    "Noch keine Modelle im Pool — sobald der Dienst antwortet, erscheinen sie hier.";
inline constexpr const char* LEER_CHAT = "Noch kein Gespräch — sobald du schreibst, erscheint es hier.";

class LeerHinweis {
 public:
  LeerHinweis(tk::TkLayer& tk, const Schriften& schrift) : tk_(tk), schrift_(schrift) {}
  // Makes the line in the tab frame eltern; shown by zeigen.
  void bauen(const std::string& eltern);
  // Shows text above everything else in the frame; nothing takes the line away.
  void zeigen(const std::optional<std::string>& text);
  const std::string& label() const { return label_; }

 private:
  tk::TkLayer& tk_;
  const Schriften& schrift_;
  std::string eltern_, label_;
  std::optional<std::string> gezeigt_;
};

}  // namespace tandrel
