#pragma once
// The main window's widget paths, filled once by the window build and read by
// the parts of the console that change those widgets (and by tests).

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tandrel {

// The three widgets of one sidebar entry.
struct NavEintrag {
  std::string row;  // the entry's frame
  std::string bar;  // 3-pixel strip at the left edge that marks the active entry
  std::string lbl;  // the entry's label
};

struct Hauptfenster {
  std::vector<std::pair<std::string, NavEintrag>> _nav;  // creation order
  std::string status, _titel, _metrik;
  std::string banner;    // above every tab while the data are not current
  std::string stand;     // beside the title: "Stand {HH:MM:SS}" while the data are not current
  std::string _zahnrad;  // the settings button in the sidebar's footer
  std::string auftrag, send_btn, send_msg;
  std::string tok_entry, tok_msg;
  std::string _content_body;
  std::map<std::string, std::string> _tab_frames;
  std::string _modul_canvas, _modul_innen;
  std::string _icon;  // the window icon's image; empty when none could be made
};

}  // namespace tandrel
