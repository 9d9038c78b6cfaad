#pragma once
// The pipeline view's widgets (tab AUTOBAHN): three labels and the read-only
// pipeline text with one tag per stage, rewritten whole at each update.

#include <string>

#include "ui/aussehen.hpp"
#include "ui/leer_hinweis.hpp"
#include "tk/tk_layer.hpp"
#include "views/autobahn_modell.hpp"

namespace tandrel {

class AutobahnAnsicht {
 public:
  AutobahnAnsicht(tk::TkLayer& tk, const Schriften& schrift) : tk_(tk), schrift_(schrift), leer_(tk, schrift) {}

  void _build_autobahn(const std::string& p);
  void anwenden(const AutobahnModell& m);
  // Marks the working label and the pipeline text as no longer current, or current again.
  void veraltet_zeigen(bool an);
  // The line that says the tab has no pipeline yet.
  const std::string& leer_hinweis() const { return leer_.label(); }

  std::string ab_status, ab_phase, ab_aufgabe, ab_text;

 private:
  tk::TkLayer& tk_;
  const Schriften& schrift_;
  LeerHinweis leer_;
  bool veraltet_ = false;
};

}  // namespace tandrel
