#include "views/schwarm_ansicht.hpp"

#include <algorithm>

#include "tk/bausteine.hpp"
#include "ui/dokument.hpp"
#include "ui/fokus.hpp"
#include "ui/hintergrund.hpp"

namespace tandrel {

using tk::label;
using tk::paar;
using tk::rahmen;

SchwarmAnsicht::SchwarmAnsicht(tk::TkLayer& tk, const Schriften& schrift, std::string status_zeile)
    : tk_(tk), schrift_(schrift), status_(std::move(status_zeile)), setzer_(tk), leer_(tk, schrift) {}

void SchwarmAnsicht::_build_schwarm(const std::string& p) {
  const Schriften& s = schrift_;
  leer_.bauen(p);
  // Wrapped at the label's real width from its first <Configure> on; until
  // then at the width the default window gives it.
  const int umbruch = skaliert(1150, s.faktor);
  mission = label(tk_, p, "", s.MONO, PANEL, BONE, {"-fill", "x", "-padx", 16, "-pady", 2},
                  {"-anchor", "w", "-justify", "left", "-wraplength", umbruch, "-padx", 12, "-pady", 8});
  strateg = label(tk_, p, "", s.MONO, INK, BLUE, {"-fill", "x", "-padx", 18, "-pady", paar(2, 6)},
                  {"-anchor", "w", "-justify", "left", "-wraplength", umbruch});
  // Below the mission and the plan, a gap that keeps the rows below where the
  // longest texts at this width put them: a shorter mission or a plan still
  // on its way would move them up, and the next longer one down again.
  kopf_halter_ = rahmen(tk_, p, INK, {"-fill", "x"}, {"-height", 1});
  tk_.binde(kopf_halter_, "<Configure>", [this](const tk::Ereignis& e) {
    kopf_halten(e.breite);
    return tk::Folge::weiter;
  });
  tk::umbruch_an_breite(tk_, mission);
  tk::umbruch_an_breite(tk_, strateg);
  // Made here, so Tab still reaches the cards before the result, but packed
  // last: the cards take the height the result and the log leave, and in a
  // short window they give it up first instead of pushing the log out.
  grid = tk_.widget("frame", p, {"-background", INK});

  // From the bottom up: the log, its heading, the timing line, the result.
  const std::string box = rahmen(tk_, p, PANEL2, {"-side", "bottom", "-fill", "x", "-padx", 16, "-pady", 4},
                                 {"-highlightthickness", 1, "-highlightbackground", SIGNAL, "-highlightcolor", SIGNAL});
  const std::string kopf = werk_kopf_ = rahmen(tk_, box, PANEL2, {"-fill", "x", "-padx", 8, "-pady", paar(4, 0)});
  synth_head = label(tk_, kopf, "★ DAS WERK", s.c9_fett, PANEL2, SIGNAL, {"-side", "left"});
  const std::string kopieren = kopier_knopf_ = tk::knopf(tk_, kopf, "kopieren", s.c8, PANEL2, FAINT,
                                         {"-activebackground", PANEL2, "-activeforeground", BONE},
                                         [this] { _werk_kopieren(); });
  tk_.pack(kopieren, {"-side", "right"});
  export_knopf = tk::knopf(tk_, kopf, "exportieren", s.c8, PANEL2, LEISE,
                           {"-activebackground", PANEL2, "-activeforeground", BONE}, [this] { _exportieren(); });
  // Right of "kopieren", so that Tab, which follows creation order, also reads left to right.
  tk_.pack(export_knopf, {"-side", "right", "-padx", paar(8, 0), "-before", kopieren});
  // Packed last, so it only gets the room the heading and the buttons leave; export_meldung fits its text to that.
  export_msg = label(tk_, kopf, "", s.c8, PANEL2, LEISE, {"-side", "right", "-padx", paar(0, 8)}, {"-anchor", "e"});
  synth = tk_.widget("text", box, {"-height", 6, "-wrap", "word", "-borderwidth", 0, "-font", s.MONO,
                                   "-background", PANEL2, "-foreground", BONE, "-state", "disabled"});
  tk_.pack(synth, {"-fill", "x", "-padx", 6, "-pady", 4});

  timing = label(tk_, p, "", s.c8, INK, FAINT, {"-side", "bottom", "-pady", 2, "-before", box});
  // The heading row holds the filter at its right end, so the log loses no height to it.
  const std::string log_kopf = rahmen(tk_, p, INK, {"-side", "bottom", "-fill", "x", "-padx", 16, "-before", timing});
  label(tk_, log_kopf, "LIVE-LOG", s.c8_fett, INK, DIM, {"-side", "left", "-padx", 2});
  log_filter = tk_.widget(
      "entry", log_kopf,
      {"-font", s.c8, "-background", "#0b0b0e", "-foreground", BONE, "-insertbackground", BONE, "-relief", "flat",
       "-width", 24, "-highlightthickness", FOKUS_BREITE, "-highlightbackground", SUCHRAND, "-highlightcolor", SIGNAL});
  tk_.pack(log_filter, {"-side", "right", "-pady", paar(0, 2)});
  label(tk_, log_kopf, "filtern", s.c8, INK, DIM, {"-side", "right", "-padx", 6});
  filter_hinweis = label(tk_, log_kopf, "", s.c8, INK, LEISE, {"-side", "right", "-padx", 6});
  tk::filter_feld(tk_, log_filter, "::tandrel_log_filter" + log_filter,
                  [this] { log_filtern(tk_.rufe({log_filter, "get"})); });
  const std::string log_rahmen =
      rahmen(tk_, p, INK, {"-side", "bottom", "-fill", "x", "-padx", 16, "-pady", paar(0, 10), "-before", log_kopf});
  log = tk_.widget("text", log_rahmen,
                   {"-height", 8, "-wrap", "word", "-borderwidth", 0, "-font", s.c8, "-background", "#0b0b0e",
                    "-foreground", "#cfcabf", "-state", "disabled"});
  tk_.rufe({log, "tag", "configure", "hinweis", "-foreground", FAINT});
  const std::string leiste = tk_.widget("ttk::scrollbar", log_rahmen, {"-orient", "vertical", "-command",
                                                                        tk::Wort::liste({log, "yview"})});
  // The bar is packed first: a narrow window then narrows the log, not the bar.
  tk_.pack(leiste, {"-side", "right", "-fill", "y"});
  tk_.pack(log, {"-side", "left", "-fill", "both", "-expand", 1});
  tk_.konfiguriere(log, {"-yscrollcommand", tk::Wort::liste({leiste, "set"})});

  tk_.pack(grid, {"-fill", "both", "-expand", 1, "-padx", 14});
  tk_.binde(grid, "<Configure>", [this](const tk::Ereignis& e) {
    grid_hoehe_ = e.hoehe;
    grid_wartet_ = false;
    hoehen_anpassen();
    return tk::Folge::weiter;
  });
  leer_.zeigen(LEER_SCHWARM);
}

void SchwarmAnsicht::veraltet_zeigen(bool an) {
  // Every good pass brings the same state again; recolouring the texts would
  // make Tk lay out and redraw them for nothing.
  if (an == veraltet_) return;
  veraltet_ = an;
  for (const Karte& k : cards) {
    tk_.konfiguriere(k.titel, {"-foreground", an ? DIM : k.farbe.c_str()});
    tk_.konfiguriere(k.txt, {"-foreground", an ? DIM : BONE});
  }
}

void SchwarmAnsicht::kopf_halten(int breite) {
  const int oben = tk::als_zahl(tk_.rufe({"winfo", "y", kopf_halter_}));
  if (breite != kopf_breite_) {
    // Another width wraps the texts anew: what they need now counts.
    kopf_breite_ = breite;
    kopf_unten_ = oben + 1;
  } else {
    kopf_unten_ = std::max(kopf_unten_, oben + 1);
  }
  const int hoehe = kopf_unten_ - oben;
  if (tk_.cget(kopf_halter_, "-height") != std::to_string(hoehe)) tk_.konfiguriere(kopf_halter_, {"-height", hoehe});
}

namespace {

// The heights of the result and the log, in lines, from the table's (6 and 8)
// down to what a small window leaves: each step takes one line, from the log
// and the result in turn.
struct SchwarmStufe {
  int werk, log;
};
constexpr SchwarmStufe SCHWARM_STUFEN[] = {{6, 8}, {6, 7}, {6, 6}, {5, 6}, {5, 5}, {4, 5},
                                           {4, 4}, {3, 4}, {3, 3}, {2, 3}, {2, 2}};
// The lines a card's text keeps before the result and the log give up theirs.
constexpr int KARTE_MIN_ZEILEN = 3;
// A card's height beyond its labels and text lines: the title's 4 px above,
// the text's 4 px above and below, the 1 px edge and the grid's 2 px above and below.
constexpr int KARTE_RAND = 4 + 8 + 2 + 4;

}  // namespace

void SchwarmAnsicht::hoehen_anpassen() {
  // Until the grid has taken the last change its height is the one before.
  if (cards.empty() || grid_wartet_ || grid_hoehe_ <= 1) return;
  const auto zahl = [this](const tk::Woerter& w) { return tk::als_zahl(tk_.rufe(w)); };
  // The headings of the tallest card, from its labels, whose sizes are current
  // at once (a frame's is worked out only when idle).
  int kopf = 0;
  for (const Karte& k : cards) {
    int h = 0;
    for (const std::string& w : tk_.rufe_liste({"winfo", "children", k.col})) {
      if (w != k.txt) h += zahl({"winfo", "reqheight", w});
    }
    kopf = std::max(kopf, h);
  }
  kopf += KARTE_RAND;
  // Only a grid shorter than its cards lets them shrink to it; with room to
  // spare they keep the height they ask for, as the table draws them.
  const bool knapp = grid_hoehe_ < kopf + zahl({"winfo", "reqheight", cards[0].txt});
  if (knapp != karten_knapp_) {
    karten_knapp_ = knapp;
    tk_.rufe({"grid", "rowconfigure", grid, 0, "-weight", knapp ? 1 : 0});
  }
  const int bedarf = kopf + KARTE_MIN_ZEILEN * zahl({"font", "metrics", schrift_.c8, "-linespace"});
  const std::size_t letzte = std::size(SCHWARM_STUFEN) - 1;
  std::size_t stufe = stufe_;
  if (grid_hoehe_ < bedarf && stufe < letzte) {
    ++stufe;
  } else if (stufe > 0) {
    // Back up only where the line given back still leaves the cards their need,
    // so that the two directions never take turns.
    const bool werk_waechst = SCHWARM_STUFEN[stufe - 1].werk > SCHWARM_STUFEN[stufe].werk;
    const int zeile = zahl({"font", "metrics", werk_waechst ? schrift_.MONO : schrift_.c8, "-linespace"});
    if (grid_hoehe_ - zeile >= bedarf) --stufe;
  }
  if (stufe == stufe_) return;
  stufe_ = stufe;
  grid_wartet_ = true;
  tk_.konfiguriere(synth, {"-height", SCHWARM_STUFEN[stufe].werk});
  tk_.konfiguriere(log, {"-height", SCHWARM_STUFEN[stufe].log});
}

void SchwarmAnsicht::_baue_karten(std::size_t n) {
  if (!weitere.empty()) {
    tk_.rufe({"destroy", weitere});
    weitere.clear();
  }
  for (std::size_t i = 0; i < cards.size(); ++i) {
    setzer_.vergessen(cards[i].txt);
    tk_.rufe({"destroy", cards[i].col});
    // A removed card's column must no longer take space.
    tk_.rufe({"grid", "columnconfigure", grid, static_cast<int>(i), "-weight", 0, "-uniform", ""});
  }
  cards.clear();
  const Schriften& s = schrift_;
  for (std::size_t i = 0; i < std::clamp<std::size_t>(n, 1, MACHER_KARTEN); ++i) {
    const std::string farbe = MACHER_FARBEN[i % std::size(MACHER_FARBEN)];
    Karte k;
    k.col = tk_.widget("frame", grid, {"-background", PANEL, "-highlightthickness", 1, "-highlightbackground", farbe,
                                       "-highlightcolor", farbe});
    tk_.rufe({"grid", k.col, "-row", 0, "-column", static_cast<int>(i), "-sticky", "nsew", "-padx", 3, "-pady", 2});
    tk_.rufe({"grid", "columnconfigure", grid, static_cast<int>(i), "-weight", 1, "-uniform", "m"});
    k.farbe = farbe;
    // A card built while the data are old is marked like the others.
    k.titel = label(tk_, k.col, "MACHER " + std::to_string(i + 1), s.c9_fett, PANEL, veraltet_ ? DIM : farbe,
                    {"-anchor", "w", "-padx", 6, "-pady", paar(4, 0)});
    // Both lines wrap inside the card, however narrow the window makes it;
    // the names of the city line only where a name may break.
    k.city = label(tk_, k.col, "—", s.c8, PANEL, DIM, {"-anchor", "w", "-fill", "x", "-padx", 6},
                   {"-anchor", "w", "-justify", "left"});
    k.city_setzen = tk::namen_label(tk_, k.city);
    k.sf = label(tk_, k.col, "", s.c8, PANEL, ALARM, {"-anchor", "w", "-fill", "x", "-padx", 6},
                 {"-anchor", "w", "-justify", "left", "-wraplength", skaliert(190, s.faktor)});
    tk::umbruch_an_breite(tk_, k.sf);
    k.txt = tk_.widget("text", k.col,
                       {"-height", 14, "-width", 24, "-wrap", "word", "-borderwidth", 0, "-font", s.c8, "-background",
                        INK, "-foreground", veraltet_ ? DIM : BONE, "-state", "disabled"});
    tk_.pack(k.txt, {"-fill", "both", "-expand", 1, "-padx", 4, "-pady", 4});
    // A city line wrapped anew changes what the cards need while the grid keeps its size.
    tk_.binde(k.txt, "<Configure>", [this](const tk::Ereignis&) {
      hoehen_anpassen();
      return tk::Folge::weiter;
    });
    cards.push_back(std::move(k));
  }
}

void SchwarmAnsicht::anwenden(SchwarmModell m) {
  leer_.zeigen(std::nullopt);
  // A view of a stored run has no status line to write.
  if (!status_.empty()) tk_.konfiguriere(status_, {"-text", m.status_text, "-foreground", m.status_farbe});
  tk_.konfiguriere(mission, {"-text", m.mission});
  tk_.konfiguriere(strateg, {"-text", m.strateg});

  // Compared with the number of cards wanted (at least the placeholder), so the
  // first update builds the placeholder and later ones keep it.
  if (m.karten.size() != cards.size()) _baue_karten(m.macher_anzahl);
  for (std::size_t i = 0; i < cards.size() && i < m.karten.size(); ++i) {
    cards[i].city_setzen(m.karten[i].city_zeile);
    tk_.konfiguriere(cards[i].sf, {"-text", m.karten[i].safety_zeile});
    setzer_._set(cards[i].txt, m.karten[i].text);
  }
  weitere_zeigen(m.weitere_macher);

  tk_.konfiguriere(synth_head, {"-text", m.synth_head});
  setzer_._set(synth, m.synth_text);
  werk_ = std::move(m.werk);
  if (m.timing) tk_.konfiguriere(timing, {"-text", *m.timing});
  if (!filter_.aktiv()) {
    // Without a filter the log follows its end at every update.
    ++*suche_stand_;
    log_zeilen_ = std::move(m.log_zeilen);
    log_stellen_ = std::move(m.log_stellen);
    log_gekuerzt_ = m.log_gekuerzt;
    gezeigt_ = {};
    log_versatz_ = 0;
    setzer_._set(log, m.log);
    tk_.rufe({log, "see", "end"});
    hinweis_zeigen("");
    return;
  }
  if (m.log_gekuerzt) {
    // What shows stays until the search of the whole log has found what to show.
    log_zeilen_ = std::move(m.log_zeilen);
    log_stellen_ = std::move(m.log_stellen);
    log_gekuerzt_ = true;
    suche_vormerken();
    return;
  }
  // With a filter the user is looking for something: a line they scrolled to
  // stays, found among the new lines by its text.
  const std::optional<LogAnker> anker = log_anker();
  log_zeilen_ = std::move(m.log_zeilen);
  log_stellen_ = std::move(m.log_stellen);
  log_gekuerzt_ = false;
  ++*suche_stand_;
  log_zeigen(log_auswahl(log_zeilen_, filter_, log_stellen_), anker);
}

void SchwarmAnsicht::log_filtern(const std::string& eingabe) {
  LogFilter neu(eingabe);
  if (!neu.aktiv() && !filter_.aktiv()) return;
  if (neu.aktiv() && log_gekuerzt_) {
    // The search's outcome looks for the line at the top among what shows now.
    if (!filter_.aktiv()) gezeigt_ = log_auswahl(log_zeilen_, filter_, log_stellen_);
    filter_ = std::move(neu);
    hinweis_zeigen("sucht…");
    suche_vormerken();
    return;
  }
  const std::optional<LogAnker> anker = log_anker();
  filter_ = std::move(neu);
  ++*suche_stand_;
  log_zeigen(log_auswahl(log_zeilen_, filter_, log_stellen_), anker);
}

void SchwarmAnsicht::suche_vormerken() {
  if (suche_vorgemerkt_ || !pool_) return;
  suche_vorgemerkt_ = true;
  tk_.ui()->post([this, lebenszeichen = lebenszeichen_] {
    if (lebenszeichen.lock()) suche_starten();
  });
}

void SchwarmAnsicht::suche_starten() {
  suche_vorgemerkt_ = false;
  if (!filter_.aktiv() || !log_gekuerzt_ || !dokument_) return;
  const std::uint64_t nummer = ++*suche_stand_;
  im_hintergrund<std::optional<LogAuswahl>>(
      *pool_, Auftraggeber::nutzer, tk_.ui(), lebenszeichen_,
      [dokument = dokument_, filter = filter_, stand = suche_stand_, nummer]() -> std::optional<LogAuswahl> {
        try {
          return log_durchsuchen(dokument->wert, filter, [&] { return stand->load() != nummer; });
        } catch (...) {
          return std::nullopt;  // out of memory: the log keeps what it showed
        }
      },
      [this, nummer](std::optional<LogAuswahl> gefunden) {
        if (nummer != suche_stand_->load()) return;
        if (!gefunden) {
          hinweis_zeigen("");
          return;
        }
        const std::optional<LogAnker> anker = log_anker();
        log_zeigen(std::move(*gefunden), anker);
      });
}

void SchwarmAnsicht::hinweis_zeigen(const std::string& text) {
  if (text == hinweis_text_) return;
  hinweis_text_ = text;
  tk_.konfiguriere(filter_hinweis, {"-text", text});
}

std::optional<SchwarmAnsicht::LogAnker> SchwarmAnsicht::log_anker() {
  if (tk_.rufe_liste({log, "yview"}).at(1) == "1.0") return std::nullopt;
  // What is shown now came from the current lines and filter; without a
  // filter it was not kept, so it is worked out again here.
  if (!filter_.aktiv()) gezeigt_ = log_auswahl(log_zeilen_, filter_, log_stellen_);
  if (gezeigt_.eintraege.empty()) return std::nullopt;
  const std::string oben = tk_.rufe({log, "index", "@0,0"});
  const std::size_t punkt = oben.find('.');
  // Counted in the lines of gezeigt_.text, below the note above them.
  const auto im_fenster = static_cast<std::size_t>(tk::als_zahl(oben.substr(0, punkt)));
  const std::size_t zeile = im_fenster - std::min(im_fenster, log_versatz_);
  const auto nach = std::upper_bound(gezeigt_.anfang.begin(), gezeigt_.anfang.end(), zeile);
  const std::size_t k =
      nach == gezeigt_.anfang.begin() ? 0 : static_cast<std::size_t>(nach - gezeigt_.anfang.begin()) - 1;
  LogAnker anker;
  anker.eintrag = gezeigt_.eintraege[k];
  anker.zeile = gezeigt_.zeilen[k];
  anker.tiefer = zeile - std::min(zeile, gezeigt_.anfang[k]);
  anker.zeichen = punkt == std::string::npos || zeile == 0 ? "0" : oben.substr(punkt + 1);
  return anker;
}

void SchwarmAnsicht::log_zeigen(LogAuswahl neu, const std::optional<LogAnker>& anker) {
  gezeigt_ = std::move(neu);
  // More matches than lines: a note stands above the shown ones, where the older ones would be.
  const std::string notiz = log_hinweis(gezeigt_);
  log_versatz_ = notiz.empty() ? 0 : 1;
  if (notiz.empty()) {
    setzer_._set(log, gezeigt_.text);
  } else {
    setzer_._set(log, notiz + "\n" + gezeigt_.text);
    tk_.rufe({log, "tag", "add", "hinweis", "1.0", "1.0 lineend"});
  }
  hinweis_zeigen("");
  const std::size_t k =
      anker ? log_wiederfinden(gezeigt_, anker->zeile, anker->eintrag) : gezeigt_.eintraege.size();
  if (k >= gezeigt_.eintraege.size()) {
    tk_.rufe({log, "see", "end"});
    return;
  }
  const bool gleiche = gezeigt_.zeilen[k] == anker->zeile;
  const std::size_t zeile = log_versatz_ + gezeigt_.anfang[k] + (gleiche ? anker->tiefer : 0);
  tk_.rufe({log, "yview", std::to_string(zeile) + "." + (gleiche ? anker->zeichen : "0")});
}

void SchwarmAnsicht::weitere_zeigen(const std::optional<std::string>& text) {
  if (!text) {
    if (!weitere.empty()) tk_.rufe({"destroy", weitere});
    weitere.clear();
    return;
  }
  if (weitere.empty()) {
    // In the column after the last card, taking only the space its text needs.
    weitere = tk_.widget("label", grid, {"-text", *text, "-font", schrift_.c8, "-background", INK, "-foreground", DIM});
    tk_.rufe({"grid", weitere, "-row", 0, "-column", static_cast<int>(cards.size()), "-sticky", "nw", "-padx", 6,
              "-pady", paar(6, 0)});
    return;
  }
  tk_.konfiguriere(weitere, {"-text", *text});
}

// Copies the whole result, also the part that the result widget does not show.
void SchwarmAnsicht::_werk_kopieren() {
  const std::string text = ohne_rand(werk_);
  if (text.empty() || text == WARTET_AUF_MACHER) return;
  tk_.rufe({"clipboard", "clear"});
  tk_.rufe({"clipboard", "append", "--", text});
  // The clipboard shows nothing of itself; the note says that it took the text.
  export_meldung(TEAL, "kopiert ✓", {}, {}, KOPIERT_MELDUNG_MS);
}

}  // namespace tandrel
