// The main window's keys. They are bound to the main window's own binding
// tag, which every widget inside it carries: they work wherever the focus is
// in the main window, once per key press, and not in the settings window or a
// plug-in's own window.

#include "app/tandrel_client.hpp"
#include "tk/bausteine.hpp"
#include "tk/tk_layer.hpp"
#include "views/schwarm_ansicht.hpp"
#include "views/verlauf_ansicht.hpp"

namespace tandrel {

using tk::Ereignis;
using tk::Folge;

void TandrelClient::_tasten_binden() {
  for (std::size_t nummer = 1; nummer <= 9; ++nummer) {
    // Entries ignore Ctrl with a key, so nothing is typed into them either.
    tk_.binde(root, "<Control-Key-" + std::to_string(nummer) + ">", [this, nummer](const Ereignis&) {
      if (nummer > _tab_namen.size()) return Folge::weiter;
      _tab_wechsel(_tab_namen[nummer - 1]);
      return Folge::abbrechen;
    });
  }
  // With Caps Lock or Shift the key arrives as "L".
  for (const char* taste : {"<Control-Key-l>", "<Control-Key-L>"}) {
    tk_.binde(root, taste, [this](const Ereignis&) {
      _auftrag_fokus();
      return Folge::abbrechen;
    });
  }
  // Through the button itself, so the key does exactly what a click does.
  tk_.binde(root, "<Control-Key-comma>", [this](const Ereignis&) {
    tk_.rufe({fenster_._zahnrad, "invoke"});
    return Folge::abbrechen;
  });
  // The run's export belongs to SCHWARM and to the run selected in VERLAUF;
  // in the other tabs the key is left to them.
  for (const char* taste : {"<Control-Key-s>", "<Control-Key-S>"}) {
    tk_.binde(root, taste, [this](const Ereignis&) {
      if (_aktiver_tab == "SCHWARM") {
        tk_.rufe({schwarm_->export_knopf, "invoke"});
      } else if (_aktiver_tab == "VERLAUF" && verlauf_->ausgewaehlt() && !verlauf_->detail().export_knopf.empty()) {
        tk_.rufe({verlauf_->detail().export_knopf, "invoke"});
      } else {
        return Folge::weiter;
      }
      return Folge::abbrechen;
    });
  }
}

void TandrelClient::_auftrag_fokus() {
  tk_.rufe({"focus", fenster_.auftrag});
  // Selected, so that typing replaces the last order and End keeps it.
  tk_.rufe({fenster_.auftrag, "selection", "range", 0, "end"});
  tk_.rufe({fenster_.auftrag, "icursor", "end"});
}

void TandrelClient::nav_zeigen(const NavEintrag& e) {
  if (tk_.rufe({"winfo", "parent", e.row}) != fenster_._modul_innen) return;
  const int oben = tk::als_zahl(tk_.rufe({"winfo", "y", e.row}));
  const int hoehe = tk::als_zahl(tk_.rufe({"winfo", "height", e.row}));
  const int sichtbar = tk::als_zahl(tk_.rufe({"winfo", "height", fenster_._modul_canvas}));
  const int gesamt = tk::als_zahl(tk_.rufe({"winfo", "height", fenster_._modul_innen}));
  const int von = tk::als_zahl(tk_.rufe({fenster_._modul_canvas, "canvasy", 0}));
  if (gesamt <= 0) return;
  int ziel = von;
  if (oben < von) {
    ziel = oben;
  } else if (oben + hoehe > von + sichtbar) {
    ziel = oben + hoehe - sichtbar;
  }
  if (ziel != von) tk_.rufe({fenster_._modul_canvas, "yview", "moveto", static_cast<double>(ziel) / gesamt});
}

}  // namespace tandrel
