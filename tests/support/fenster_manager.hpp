#pragma once
// An X display of a test's own with a real reparenting window manager
// (openbox) on it, for what only shows once a window manager has put the
// window into a frame. Kept apart from GoogleTest's names, as x_fenster is.

#include <sys/types.h>
#include <string>

#include "support/temp_home.hpp"
#include "tk/tk_layer.hpp"

namespace tandrel::test {

class FensterManagerAnzeige {
 public:
  // Starts Xvfb on a free display and openbox on it and waits until openbox
  // has announced itself on the root window. bereit() says whether it did.
  FensterManagerAnzeige();
  ~FensterManagerAnzeige();
  FensterManagerAnzeige(const FensterManagerAnzeige&) = delete;
  FensterManagerAnzeige& operator=(const FensterManagerAnzeige&) = delete;

  bool bereit() const { return bereit_; }
  // The display's name (":N"), for DISPLAY.
  const std::string& name() const { return name_; }
  // What went wrong when it is not ready.
  const std::string& fehler() const { return fehler_; }

 private:
  // openbox's home, so it reads and writes none of the user's files.
  TempHome home_;
  pid_t xvfb_ = 0;
  pid_t openbox_ = 0;
  std::string name_;
  std::string fehler_;
  bool bereit_ = false;
};

// The window the window manager manages for a Tk top-level: Tk's wrapper,
// the parent of the top-level's own window.
unsigned long verwaltetes_fenster(tk::TkLayer& tk, const std::string& fenster);
// Whether the window manager has put that window into a frame of its own:
// its parent is no longer the root window.
bool umrahmt(tk::TkLayer& tk, const std::string& fenster);
// Whether WM_HINTS of a window carries the urgency flag.
bool dringlich_am_fenster(tk::TkLayer& tk, unsigned long fenster);

}  // namespace tandrel::test
