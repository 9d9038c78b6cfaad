#pragma once
// Small helpers that let widget builders read like their widget tables: one
// call per row, with the row's options visible at a glance.

#include <functional>
#include <string>
#include <vector>

#include "tk/tk_layer.hpp"

namespace tandrel::tk {

// A two-element option value such as "-pady {16 6}".
inline Wort paar(int a, int b) { return Wort::liste({a, b}); }

inline Woerter plus(Woerter a, const Woerter& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A frame made and packed in one call.
std::string rahmen(TkLayer& tk, const std::string& eltern, const std::string& hintergrund, const Woerter& packen,
                   const Woerter& extra = {});

// A label made and packed in one call.
std::string label(TkLayer& tk, const std::string& eltern, const std::string& text, const std::string& schrift,
                  const std::string& hintergrund, const std::string& vordergrund, const Woerter& packen,
                  const Woerter& extra = {});

// A flat button whose command runs fn; not packed. Under the pointer it keeps
// its colours unless extra gives others (-activebackground, -activeforeground):
// the toolkit's own would flash a light grey.
std::string knopf(TkLayer& tk, const std::string& eltern, const std::string& text, const std::string& schrift,
                  const std::string& hintergrund, const std::string& vordergrund, const Woerter& extra,
                  std::function<void()> fn);

// Lets a label wrap at its real width, so its lines follow the window's
// width and a label narrower than its first wrap length never cuts its text off.
void umbruch_an_breite(TkLayer& tk, const std::string& label);

// Makes a label of names (models, providers) wrap at its real width, in
// characters of its (monospaced) font, only where namen_umbrechen lets a name
// break; the label's own wrap length stays off. Its text is set through the
// function returned, which keeps the unwrapped text for the next width.
std::function<void(const std::string&)> namen_label(TkLayer& tk, const std::string& label);

// Lets the mouse wheel over each of ueber scroll ziel by schritte lines a
// notch: <MouseWheel> on Windows and macOS, buttons 4 and 5 on X11. The wheel
// goes no further, so an enclosing view does not scroll as well.
void rad_binden(TkLayer& tk, const std::vector<std::string>& ueber, const std::string& ziel, int schritte = 1);

// Makes an entry a filter field: geaendert runs on every change of its text
// and Escape empties it. A trace on the entry's variable (a global one of that
// name) sees every change: typing, pasting, deleting a selection.
void filter_feld(TkLayer& tk, const std::string& feld, const std::string& variable, std::function<void()> geaendert);

// A whole number that Tk answered (a width, a font metric, a coordinate);
// 0 where the answer is no number.
int als_zahl(const std::string& text);

}  // namespace tandrel::tk
