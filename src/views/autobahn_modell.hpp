#pragma once
// What the pipeline view shows for one pipeline document: the run label, the
// working label, the task, and the pipeline text as runs of text with tags.

#include <optional>
#include <string>
#include <vector>

#include "json/json_text.hpp"

namespace tandrel {

// The stage tags of the pipeline text, with their colours; the stage names the view recognises.
struct StufenTag {
  const char* name;
  const char* farbe;
};
extern const StufenTag STUFEN_TAGS[6];

struct TextStueck {
  std::string text;
  std::string tag;

  bool operator==(const TextStueck&) const = default;
};

struct AutobahnModell {
  std::string lauf_text;     // "Lauf {lauf} · {updated}"
  std::string arbeit_text;   // "▶ {working or status}"
  std::string aufgabe;
  std::vector<TextStueck> stuecke;  // four per turn: head, city, time stamp, body
  std::optional<std::string> leer_text;  // LEER_AUTOBAHN while there is neither task nor turn

  bool operator==(const AutobahnModell&) const = default;
};

AutobahnModell autobahn_modell(const Json& d);

}  // namespace tandrel
