#pragma once
// The swarm view's widgets (tab SCHWARM): built once, then rewritten from a
// SchwarmModell at each update. Maker cards persist while their number stays.

#include <optional>
#include <string>
#include <vector>

#include "gemeinsam/theme.hpp"
#include "tk/tk_layer.hpp"
#include "views/schwarm_model.hpp"
#include "views/text_setzer.hpp"

namespace tandrel {

struct Karte {
  std::string city;  // the card's city line
  std::string sf;    // its safety line
  std::string txt;   // its text widget
  std::string col;   // its frame
};

class SchwarmAnsicht {
 public:
  // status_zeile is the sidebar's status label, which this view writes.
  SchwarmAnsicht(tk::TkLayer& tk, const Schriften& schrift, std::string status_zeile);

  void _build_schwarm(const std::string& p);
  // Takes the model by value: the whole result text moves into the view.
  void anwenden(SchwarmModell m);
  void _baue_karten(std::size_t n);
  void _werk_kopieren();
  // Shows, changes or removes the label for the makers without a card.
  void weitere_zeigen(const std::optional<std::string>& text);

  std::string mission, strateg, grid, synth_head, synth, timing, log;
  std::vector<Karte> cards;
  // The label "+{n} weitere Macher" beside the last card; empty while every maker has a card.
  std::string weitere;

 private:
  tk::TkLayer& tk_;
  const Schriften& schrift_;
  std::string status_;
  TextSetzer setzer_;
  // The whole result text; the result widget may show only its beginning.
  std::string werk_;
};

}  // namespace tandrel
