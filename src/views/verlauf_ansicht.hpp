#pragma once
// The VERLAUF tab: a search field, the list of the runs the history holds,
// a line on its size, and below, read-only, the run selected, drawn as
// SCHWARM draws a run (with "kopieren" and "exportieren"). Every read of the
// database runs on a worker; the list, the search and the selected run come
// back through the UI queue.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/arbeits_pool.hpp"
#include "ui/aussehen.hpp"
#include "tk/tk_layer.hpp"
#include "views/schwarm_ansicht.hpp"
#include "views/verlauf_modell.hpp"

namespace tandrel {

// The search waits for a pause in typing this long.
inline constexpr std::chrono::milliseconds VERLAUF_SUCHE_PAUSE{200};

class VerlaufAnsicht {
 public:
  // datei is the history's database, read here and written by the writer.
  VerlaufAnsicht(tk::TkLayer& tk, const Schriften& schrift, std::shared_ptr<ArbeitsPool> pool,
                 std::weak_ptr<const void> lebenszeichen, std::filesystem::path datei);

  void _build_verlauf(const std::string& p);
  // Reads the list again for the text in the search field. One read at a
  // time; asked again meanwhile, one more follows with the newest text.
  void neu_laden();
  // The writer's notice ("" clears it).
  void hinweis_zeigen(const std::string& text);
  // The run the service works on now, from the next read of the list on;
  // none while no run is running.
  void laufend_setzen(std::optional<VerlaufLaufend> laufend) { laufend_ = std::move(laufend); }
  // Draws a list the worker read; without a stand (it could not be read) the
  // line under the list says only how many runs the search matched.
  // gleiche_suche: read for the search the list shows, so the rows the user
  // looks at stay in place.
  void liste_anwenden(VerlaufListenModell m, const std::optional<VerlaufStand>& stand, bool gleiche_suche = true);
  // Selects row i of the list and reads its run.
  void auswaehlen(std::size_t i);
  // The run the detail shows, when one is selected.
  std::optional<std::int64_t> ausgewaehlt() const { return ausgewaehlt_; }
  SchwarmAnsicht& detail() { return *detail_; }
  // Calls after each list read and drawn, with the search text it was read for (tests).
  std::function<void(const std::string& suche)> nach_liste;
  // Calls after each drawn run (tests).
  std::function<void()> nach_detail;

  std::string suche, liste, stand, hinweis, detail_leinwand, detail_innen, leer_hinweis;

 private:
  void suche_vormerken();
  void zeile_geklickt(int y);
  // Up (richtung -1) or down (1) from the selected run.
  void auswahl_bewegen(int richtung);
  void liste_zeichnen(const VerlaufListenModell& m, bool gleiche_suche);
  // Writes the text of the lines in view, and a view's height above and
  // below, into their empty places: the list holds an empty line for each
  // line of its rows, so its scrollbar and line numbers are those of all of
  // them, and only the rows the user can see are drawn.
  void sichtbare_fuellen();
  // The run on the list's first visible line, which of its lines that is and
  // where it stands (pixels from the top), kept across a new draw while the
  // user has scrolled or the pointer is over the list.
  struct Halt {
    std::int64_t id = 0;
    std::size_t zeile = 0;
    int y = 0;
  };
  std::optional<Halt> halt_merken(bool gleiche_suche);
  void halt_wiederherstellen(const Halt& h);
  // Marks the selected run's rows; sichtbar_machen scrolls them into view.
  void auswahl_zeigen(bool sichtbar_machen);
  void detail_breite(int breite);
  void detail_anpassen();

  tk::TkLayer& tk_;
  const Schriften& schrift_;
  std::shared_ptr<ArbeitsPool> pool_;
  std::weak_ptr<const void> lebenszeichen_;
  std::filesystem::path datei_;
  std::unique_ptr<SchwarmAnsicht> detail_;
  std::string detail_fenster_;

  std::optional<tk::TimerId> suche_timer_;
  bool laedt_ = false;
  bool nochmal_ = false;
  // Per row of the list: the run's id and the text lines (from 1) it takes.
  std::vector<std::int64_t> ids_;
  std::vector<std::size_t> erste_zeile_;
  // Per text line of the list (from 0): its pieces, each with its tag; and
  // whether it stands in the list yet or is still an empty line.
  std::vector<std::vector<std::pair<std::string, const char*>>> zeilen_text_;
  std::vector<bool> gefuellt_;
  std::string gezeichnet_;  // the texts of the list as drawn last
  std::string gezeichnete_suche_;  // the search text it was read for
  bool zeiger_ueber_liste_ = false;  // the pointer is over the list or its scrollbar
  std::optional<VerlaufLaufend> laufend_;
  std::optional<std::int64_t> ausgewaehlt_;
  // Counts the runs asked for, so that only the latest one's answer is drawn.
  std::uint64_t detail_nummer_ = 0;
};

}  // namespace tandrel
