#pragma once
// The answer of the version check, read by its rules, and what the update
// section shows for it.

#include <optional>
#include <string>

#include "json/json_text.hpp"
#include "service/ergebnis.hpp"

namespace tandrel {

struct UpdateMeta {
  long long version = 0;
  std::string sha256;  // trimmed and lower-cased; empty: no digest
};

// The meta document, or why it cannot be read. `version`: absent is 0, a
// fraction is cut toward zero, a decimal text (sign and blanks allowed) is its
// number, true and false are 1 and 0, anything else fails. `sha256`: absent,
// null, false, 0 or a blank text is no digest, another text is trimmed and
// lower-cased, any other value fails.
struct UpdateMetaErgebnis {
  std::optional<UpdateMeta> meta;
  std::string meldung;
};
UpdateMetaErgebnis update_meta_lesen(const Json& dokument);

// A text and its colour for one of the settings window's message labels.
struct Meldung {
  std::string text;
  std::string farbe;
  bool operator==(const Meldung&) const = default;
};

// The outcome of a check that could read the document; the update button is
// offered only for a newer version that comes with a digest.
struct PruefAnzeige {
  Meldung meldung;
  bool knopf_zeigen = false;
};
PruefAnzeige pruef_anzeige(const UpdateMeta& meta, int installiert);

// A failed check: the request failed, or its document could not be read.
Meldung pruef_fehler(const Ergebnis& e);
Meldung pruef_fehler_text(const std::string& meldung);

}  // namespace tandrel
