#include "views/lauf_nummer.hpp"

#include "history/lauf_schluessel.hpp"
#include "ui/dokument.hpp"
#include "views/anzeige.hpp"

namespace tandrel {

std::optional<std::string> lauf_schluessel(const Json& d) {
  const Json* lauf = feld(d, "lauf");
  if (ist_leer(lauf) || !(lauf->is_string() || lauf->is_number())) return std::nullopt;
  return lauf_schluessel_bilden(*lauf);
}

std::string lauf_anzeige(std::string_view schluessel) {
  return einzeilig(lauf_schluessel_text(schluessel), ZAHL_ZEICHEN);
}

}  // namespace tandrel
