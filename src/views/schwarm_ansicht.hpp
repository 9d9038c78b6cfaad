#pragma once
// The swarm view's widgets (tab SCHWARM): built once, then rewritten from a
// SchwarmModell at each update. Maker cards persist while their number stays.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/arbeits_pool.hpp"
#include "ui/aussehen.hpp"
#include "service/poll_snapshot.hpp"
#include "tk/tk_layer.hpp"
#include "views/log_filter.hpp"
#include "views/schwarm_modell.hpp"
#include "ui/leer_hinweis.hpp"
#include "views/text_setzer.hpp"

namespace tandrel {

struct Karte {
  std::string titel;  // the card's heading "MACHER {n}"
  std::string farbe;  // its colour
  std::string city;  // the card's city line
  std::string sf;    // its safety line
  std::string txt;   // its text widget
  std::string col;   // its frame
  // Sets the city line's text, wrapped where the names allow.
  std::function<void(const std::string&)> city_setzen;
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

  // The export of the run last drawn. pool writes the file; its outcome is
  // shown only while lebenszeichen lives.
  void arbeit_geben(std::shared_ptr<ArbeitsPool> pool, std::weak_ptr<const void> lebenszeichen);
  // The document that the last update drew; the refresh tick hands it over.
  // The one it replaces is released on a worker when this held its last
  // reference: freeing a large document costs the UI thread a visible stall.
  void dokument_merken(DokumentPtr dokument);
  // The export button's command and Ctrl+S: asks where to write, then writes
  // Markdown or (for a name ending in ".json") the document as JSON.
  void _exportieren();
  // How long the export's outcome and the copy's note stay.
  static constexpr std::chrono::milliseconds EXPORT_MELDUNG_MS{4000};
  static constexpr std::chrono::milliseconds KOPIERT_MELDUNG_MS{2000};
  // Shows a short outcome beside the buttons, cleared after dauer.
  // Where the row has no room for all of it, the kern (a file name, a reason)
  // is shortened in its middle, so the heading beside it stays readable.
  void export_meldung(const char* farbe, std::string_view praefix, std::string_view kern = {},
                      std::string_view suffix = {}, std::chrono::milliseconds dauer = EXPORT_MELDUNG_MS);
  // Asks the user for the file, offering vorschlag; nothing when cancelled.
  // The save dialog by default; tests replace it.
  std::function<std::optional<std::string>(const std::string& vorschlag)> speicherort;
  // Shows, changes or removes the label for the makers without a card.
  void weitere_zeigen(const std::optional<std::string>& text);
  // Shows only the log lines that hold this text (all for an empty one).
  void log_filtern(const std::string& eingabe);
  // Marks the cards as no longer current (headings and texts dimmed) or current again.
  void veraltet_zeigen(bool an);
  // The line that says the tab has no run yet, shown until the first update.
  const std::string& leer_hinweis() const { return leer_.label(); }

  std::string mission, strateg, grid, synth_head, synth, timing, log;
  std::vector<Karte> cards;
  // The label "+{n} weitere Macher" beside the last card; empty while every maker has a card.
  std::string weitere;
  std::string export_knopf, export_msg;
  // The entry above the log that filters its lines as the user types.
  std::string log_filter;
  // Beside it: "sucht…" while a long log is searched.
  std::string filter_hinweis;

 private:
  tk::TkLayer& tk_;
  const Schriften& schrift_;
  std::string status_;
  TextSetzer setzer_;
  LeerHinweis leer_;
  bool veraltet_ = false;
  // The whole result text; the result widget may show only its beginning.
  std::string werk_;
  DokumentPtr dokument_;
  std::string export_ordner_;            // the folder of the last chosen file, for the dialog
  std::string werk_kopf_, kopier_knopf_;  // the result's heading row and its copy button
  std::shared_ptr<ArbeitsPool> pool_;
  std::weak_ptr<const void> lebenszeichen_;
  std::optional<tk::TimerId> meldung_timer_;
  // Counts the exports started, so that only the latest one's outcome is shown.
  std::uint64_t export_nummer_ = 0;

  // The log line at the top of the log's window, to be shown there again after a rewrite.
  struct LogAnker {
    std::string zeile;
    std::size_t eintrag = 0;  // its index among all lines
    std::size_t tiefer = 0;   // text lines of the entry above the window's top
    std::string zeichen;      // the character at the top left, within its text line
  };
  // Nothing while the log shows its end, which it keeps doing then.
  std::optional<LogAnker> log_anker();
  void log_zeigen(LogAuswahl neu, const std::optional<LogAnker>& anker);

  void hinweis_zeigen(const std::string& text);

  // Where the window leaves the cards too little height, the result and the
  // log give up lines, one at a time, and take them back as it grows.
  void hoehen_anpassen();
  std::size_t stufe_ = 0;      // the step of the heights in use, 0 for the table's
  bool karten_knapp_ = false;  // the cards shrink to the grid's height
  int grid_hoehe_ = 0;         // the grid's height, as its last <Configure> told
  bool grid_wartet_ = false;   // the heights changed; the grid's new height is still to come

  // The gap below the mission and the plan, kopf_halter_, grows by what they
  // shrink, so the rows below stay at kopf_unten_ while the width stays.
  void kopf_halten(int breite);
  std::string kopf_halter_;
  int kopf_breite_ = 0, kopf_unten_ = 0;

  // A log longer than the model's lines is filtered on a worker, over the whole
  // document. Asked for at most once per turn of the event loop: by then the
  // document that goes with the lines is handed over too, whichever came first.
  void suche_vormerken();
  void suche_starten();

  // The lines of the last document and what of them the log shows.
  std::vector<std::string> log_zeilen_;
  std::vector<std::size_t> log_stellen_;  // per line: its entry's position in the log
  bool log_gekuerzt_ = false;             // the lines leave out older entries
  LogFilter filter_;
  LogAuswahl gezeigt_;
  std::string hinweis_text_;
  std::size_t log_versatz_ = 0;  // 1 while a note on left-out matches stands above the lines
  bool suche_vorgemerkt_ = false;
  // Counts the searches started and every change that makes a running one stale;
  // a worker whose number is no longer the latest stops.
  std::shared_ptr<std::atomic<std::uint64_t>> suche_stand_ = std::make_shared<std::atomic<std::uint64_t>>(0);
};

}  // namespace tandrel
