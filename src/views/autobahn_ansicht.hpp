#pragma once
// The pipeline view's widgets (tab AUTOBAHN): three labels and the read-only
// pipeline text with one tag per stage. An update replaces only the runs of
// the text that changed (see text_abgleich).

#include <string>
#include <vector>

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
  void text_abgleichen(const std::vector<TextStueck>& stuecke);

  tk::TkLayer& tk_;
  const Schriften& schrift_;
  LeerHinweis leer_;
  bool veraltet_ = false;
  std::vector<TextStueck> gezeigt_;  // the runs the text holds
  int astral_breite_ = 1;
};

}  // namespace tandrel
