#include "views/verlauf_ansicht.hpp"

#include <algorithm>
#include <cstdlib>

#include "history/verlauf_speicher.hpp"
#include "service/poll_snapshot.hpp"
#include "text/utf8.hpp"
#include "tk/bausteine.hpp"
#include "tk/tcl_text.hpp"
#include "ui/dokument.hpp"
#include "ui/fokus.hpp"
#include "ui/hintergrund.hpp"
#include "views/anzeige.hpp"

namespace tandrel {

using tk::Ereignis;
using tk::Folge;
using tk::label;
using tk::paar;
using tk::rahmen;

namespace {

std::string neuer_klick_befehl() {
  static unsigned long naechster = 0;
  return "::tandrel_verlauf_klick_" + std::to_string(++naechster);
}

// Pads to a column of n characters (the list's font is fixed-width).
std::string spalte(const std::string& text, std::size_t n, bool rechts = false) {
  const std::size_t z = zeichenzahl(text);
  if (z >= n) return text;
  const std::string luecke(n - z, ' ');
  return rechts ? luecke + text : text + luecke;
}

// "Lauf " and a number as long as a row shows it, and a gap before the verdict.
constexpr std::size_t LAUF_SPALTE = 5 + ZAHL_ZEICHEN + 2;

struct ListenErgebnis {
  std::string suche;  // the search text the list was read for
  VerlaufListenModell modell;
  std::optional<VerlaufStand> stand;  // none when it could not be read
};

struct DetailErgebnis {
  std::optional<SchwarmModell> modell;
  DokumentPtr dokument;
  std::string hinweis;  // instead of the run without a model, above it with one
};

constexpr const char* NICHT_MEHR_GESPEICHERT = "Dieser Lauf ist nicht mehr gespeichert.";

// What is read of run id for the detail: its document, or, when that was too
// large to keep or cannot be read, its stored texts.
DetailErgebnis detail_lesen(const std::filesystem::path& datei, std::int64_t id) {
  DetailErgebnis e;
  VerlaufLesezugriff zugriff = VerlaufSpeicher::oeffnen_lesend(datei);
  VerlaufSpeicher* s = zugriff.speicher.get();
  const auto fehlt = [&](const std::string& grund) {
    e.hinweis = grund.empty() ? NICHT_MEHR_GESPEICHERT : verlauf_fehler_text(grund);
    return std::move(e);
  };
  if (!s) return fehlt(zugriff.fehler);
  const std::optional<std::string> text = s->dokument(id);
  if (!text) return fehlt(s->lesefehler());
  std::optional<Json> wert = text->empty() ? std::nullopt : json_lesen(*text);
  if (wert) {
    e.modell = schwarm_modell(*wert);
  } else {
    const std::optional<VerlaufLauf> texte = s->texte(id);
    if (!texte) return fehlt(s->lesefehler());
    wert = verlauf_ersatzdokument(*texte);
    e.modell = verlauf_ersatzmodell(*wert, texte->macher);
    e.hinweis = text->empty() ? VERLAUF_NUR_TEXTE
                              : "Das Dokument dieses Laufs ist nicht lesbar; gezeigt werden seine gespeicherten Texte.";
  }
  e.dokument = dokument_vorbereiten(std::move(*wert));
  return e;
}

// The row an arrow key moves the selection to: the one above or below the
// selected run's, kept within the list; the first when no run of the list is
// selected. None in an empty list.
std::optional<std::size_t> nachbar_zeile(const std::vector<std::int64_t>& ids, std::optional<std::int64_t> ausgewaehlt,
                                         int richtung) {
  if (ids.empty()) return std::nullopt;
  if (!ausgewaehlt) return 0;
  const auto pos = std::find(ids.begin(), ids.end(), *ausgewaehlt);
  if (pos == ids.end()) return 0;
  const std::size_t jetzt = static_cast<std::size_t>(pos - ids.begin());
  if (richtung < 0) return jetzt == 0 ? 0 : jetzt - 1;
  return std::min(jetzt + 1, ids.size() - 1);
}

}  // namespace

VerlaufAnsicht::VerlaufAnsicht(tk::TkLayer& tk, const Schriften& schrift, std::shared_ptr<ArbeitsPool> pool,
                               std::weak_ptr<const void> lebenszeichen, std::filesystem::path datei)
    : tk_(tk), schrift_(schrift), pool_(std::move(pool)), lebenszeichen_(std::move(lebenszeichen)), datei_(std::move(datei)) {}

void VerlaufAnsicht::_build_verlauf(const std::string& p) {
  const Schriften& s = schrift_;
  const std::string kopf = rahmen(tk_, p, INK, {"-fill", "x", "-padx", 16, "-pady", paar(10, 4)});
  label(tk_, kopf, "SUCHEN", s.c8_fett, INK, DIM, {"-side", "left", "-padx", paar(2, 8)});
  suche = tk_.widget(
      "entry", kopf,
      {"-font", s.MONO, "-background", PANEL, "-foreground", BONE, "-insertbackground", BONE, "-relief", "flat",
       "-highlightthickness", FOKUS_BREITE, "-highlightbackground", SUCHRAND, "-highlightcolor", SIGNAL});
  tk_.pack(suche, {"-side", "left", "-fill", "x", "-expand", 1, "-ipady", 3});
  tk::filter_feld(tk_, suche, "::tandrel_verlauf_suche" + suche, [this] { suche_vormerken(); });

  const std::string listen_rahmen = rahmen(tk_, p, INK, {"-fill", "x", "-padx", 16});
  liste = tk_.widget("text", listen_rahmen,
                     {"-height", 8, "-wrap", "none", "-borderwidth", 0, "-font", s.c8, "-background", PANEL,
                      "-foreground", BONE, "-state", "disabled", "-cursor", "hand2", "-padx", 6, "-pady", 4,
                      "-spacing1", 2, "-spacing3", 2, "-highlightthickness", 0});
  // The bar moves the list and the rows it brings into view are drawn before
  // the list is shown again; any other change of the view (wheel, keys, a
  // new size) reaches the bar through the list, which draws them then.
  const std::string ziehen = neuer_klick_befehl() + "_ziehen";
  const std::string leiste = tk_.widget("ttk::scrollbar", listen_rahmen, {"-orient", "vertical", "-command", ziehen});
  tk_.befehl_anlegen(ziehen, [this](const tk::Argumente& a) {
    tk::Woerter woerter{liste, "yview"};
    woerter.insert(woerter.end(), a.begin(), a.end());
    tk_.rufe(woerter);
    sichtbare_fuellen();
    return tk::Wort("");
  });
  const std::string rollen = neuer_klick_befehl() + "_rollen";
  tk_.befehl_anlegen(rollen, [this, leiste](const tk::Argumente& a) {
    tk::Woerter woerter{leiste, "set"};
    woerter.insert(woerter.end(), a.begin(), a.end());
    tk_.rufe(woerter);
    sichtbare_fuellen();
    return tk::Wort("");
  });
  tk_.konfiguriere(liste, {"-yscrollcommand", rollen});
  // The bar first: a narrow window narrows the list, not the bar.
  tk_.pack(leiste, {"-side", "right", "-fill", "y"});
  tk_.pack(liste, {"-side", "left", "-fill", "both", "-expand", 1});
  tk_.rufe({liste, "tag", "configure", "zeit", "-foreground", DIM});
  tk_.rufe({liste, "tag", "configure", "blass", "-foreground", LEISE});
  tk_.rufe({liste, "tag", "configure", "urteil_go", "-foreground", SIGNAL});
  tk_.rufe({liste, "tag", "configure", "urteil_nachbessern", "-foreground", ALARM});
  tk_.rufe({liste, "tag", "configure", "urteil_ohne", "-foreground", DIM});
  tk_.rufe({liste, "tag", "configure", "urteil_laeuft", "-foreground", TEAL});
  tk_.rufe({liste, "tag", "configure", "ausschnitt", "-foreground", DIM, "-font", s.c8});
  tk_.rufe({liste, "tag", "configure", "treffer", "-foreground", SIGNAL, "-font", s.c8_fett});
  tk_.rufe({liste, "tag", "configure", "leer", "-foreground", DIM});
  // A reason may be longer than the list is wide; the rows themselves stay on one line.
  tk_.rufe({liste, "tag", "configure", "fehler", "-foreground", ALARM, "-wrap", "word"});
  // Configured last, so its text colour wins over the row's own.
  tk_.rufe({liste, "tag", "configure", "auswahl", "-background", AUSWAHL, "-foreground", AUSWAHL_TEXT});
  const std::string klick = neuer_klick_befehl();
  tk_.befehl_anlegen(klick, [this](const tk::Argumente& a) {
    if (!a.empty()) zeile_geklickt(tk::als_zahl(tk::von_tcl(a[0].obj())));
    return tk::Wort("");
  });
  tk_.rufe({"bind", liste, "<Button-1>", klick + " %y"});
  const auto bewegen = [this](int richtung) {
    return [this, richtung](const Ereignis&) {
      auswahl_bewegen(richtung);
      return Folge::abbrechen;
    };
  };
  for (const std::string& w : {suche, liste}) {
    tk_.binde(w, "<Down>", bewegen(1));
    tk_.binde(w, "<Up>", bewegen(-1));
  }
  // Where the pointer rests the user is about to click: a new run must not
  // move the rows there. Leaving the list for its scrollbar enters the other.
  for (const std::string& w : {liste, leiste}) {
    tk_.binde(w, "<Enter>", [this](const Ereignis&) {
      zeiger_ueber_liste_ = true;
      return Folge::weiter;
    });
    tk_.binde(w, "<Leave>", [this](const Ereignis&) {
      zeiger_ueber_liste_ = false;
      return Folge::weiter;
    });
  }

  const std::string fuss = rahmen(tk_, p, INK, {"-fill", "x", "-padx", 18, "-pady", paar(4, 6)});
  stand = label(tk_, fuss, "", s.c8, INK, LEISE, {"-side", "left"});
  hinweis = label(tk_, fuss, "", s.c8, INK, ALARM, {"-side", "right"});

  // The run selected, in a canvas that scrolls: it takes as much height as SCHWARM.
  const std::string unten = rahmen(tk_, p, INK, {"-fill", "both", "-expand", 1, "-pady", paar(2, 0)});
  detail_leinwand = tk_.widget("canvas", unten, {"-background", INK, "-highlightthickness", 0, "-borderwidth", 0});
  const std::string detail_leiste =
      tk_.widget("ttk::scrollbar", unten, {"-orient", "vertical", "-command", tk::Wort::liste({detail_leinwand, "yview"})});
  tk_.konfiguriere(detail_leinwand, {"-yscrollcommand", tk::Wort::liste({detail_leiste, "set"})});
  tk_.pack(detail_leiste, {"-side", "right", "-fill", "y"});
  tk_.pack(detail_leinwand, {"-side", "left", "-fill", "both", "-expand", 1});
  detail_innen = tk_.widget("frame", detail_leinwand, {"-background", INK});
  detail_fenster_ = tk_.rufe({detail_leinwand, "create", "window", 0, 0, "-window", detail_innen, "-anchor", "nw"});
  tk_.binde(detail_innen, "<Configure>", [this](const Ereignis&) {
    detail_anpassen();
    return Folge::weiter;
  });
  tk_.binde(detail_leinwand, "<Configure>", [this](const Ereignis& e) {
    detail_breite(e.breite);
    return Folge::weiter;
  });
  tk::rad_binden(tk_, {detail_leinwand, detail_innen, detail_leiste}, detail_leinwand, 3);
  leer_hinweis = label(tk_, detail_innen, "Einen Lauf in der Liste wählen, um ihn hier zu sehen.", s.c9, INK, DIM,
                       {"-anchor", "w", "-padx", 18, "-pady", 12});
  detail_ = std::make_unique<SchwarmAnsicht>(tk_, schrift_, std::string());
  detail_->arbeit_geben(pool_, lebenszeichen_);
}

void VerlaufAnsicht::auswahl_bewegen(int richtung) {
  if (const std::optional<std::size_t> i = nachbar_zeile(ids_, ausgewaehlt_, richtung)) auswaehlen(*i);
}

void VerlaufAnsicht::detail_breite(int breite) {
  tk_.rufe({detail_leinwand, "itemconfigure", detail_fenster_, "-width", breite});
  // The notice above a run shown from its texts wraps within the detail.
  tk_.konfiguriere(leer_hinweis, {"-wraplength", std::max(breite - 40, 200), "-justify", "left"});
}

void VerlaufAnsicht::detail_anpassen() {
  tk_.konfiguriere(detail_leinwand, {"-scrollregion", tk_.rufe({detail_leinwand, "bbox", "all"})});
}

void VerlaufAnsicht::suche_vormerken() {
  if (suche_timer_) tk_.abbrechen(*suche_timer_);
  suche_timer_ = tk_.nach(VERLAUF_SUCHE_PAUSE, [this] {
    suche_timer_.reset();
    neu_laden();
  });
}

void VerlaufAnsicht::neu_laden() {
  if (laedt_) {
    nochmal_ = true;
    return;
  }
  const std::string text = tk_.rufe({suche, "get"});
  laedt_ = true;
  const bool angenommen = im_hintergrund<ListenErgebnis>(
      *pool_, Auftraggeber::nutzer, tk_.ui(), lebenszeichen_,
      [datei = datei_, text, laufend = laufend_] {
        ListenErgebnis e;
        e.suche = text;
        VerlaufLesezugriff zugriff = VerlaufSpeicher::oeffnen_lesend(datei);
        std::vector<VerlaufZeile> zeilen;
        std::optional<std::int64_t> gefunden;
        std::string fehler = zugriff.fehler;
        if (VerlaufSpeicher* s = zugriff.speicher.get()) {
          const bool gesucht = !ohne_rand(text).empty();
          zeilen = gesucht ? s->suchen(text, VERLAUF_LISTE) : s->neueste(VERLAUF_LISTE);
          fehler = s->lesefehler();
          // Without a count the list says how many rows it holds.
          if (gesucht && fehler.empty()) gefunden = s->treffer_zahl(text);
          const VerlaufStand stand = s->stand();
          if (s->lesefehler().empty()) e.stand = stand;
        } else if (fehler.empty()) {
          e.stand = VerlaufStand{};  // no file yet: no run seen yet
        }
        e.modell = verlauf_liste(zeilen, text, fehler, laufend, gefunden);
        return e;
      },
      [this](ListenErgebnis e) {
        laedt_ = false;
        const bool gleiche_suche = e.suche == gezeichnete_suche_;
        gezeichnete_suche_ = e.suche;
        liste_anwenden(std::move(e.modell), e.stand, gleiche_suche);
        if (nach_liste) nach_liste(e.suche);
        if (nochmal_) {
          nochmal_ = false;
          neu_laden();
        }
      });
  if (!angenommen) laedt_ = false;
}

void VerlaufAnsicht::hinweis_zeigen(const std::string& text) { tk_.konfiguriere(hinweis, {"-text", text}); }

void VerlaufAnsicht::liste_anwenden(VerlaufListenModell m, const std::optional<VerlaufStand>& s, bool gleiche_suche) {
  liste_zeichnen(m, gleiche_suche);
  std::string zeile = m.treffer;
  if (s) zeile += (zeile.empty() ? "" : " · ") + verlauf_stand_text(*s);
  tk_.konfiguriere(stand, {"-text", zeile});
}

std::optional<VerlaufAnsicht::Halt> VerlaufAnsicht::halt_merken(bool gleiche_suche) {
  // At the top, with the pointer elsewhere, a new run may push the rows down:
  // no one is looking at a row to click it.
  const std::vector<std::string> sicht = tk_.rufe_liste({liste, "yview"});
  const bool gescrollt = !sicht.empty() && std::strtod(sicht[0].c_str(), nullptr) > 0;
  if (!gleiche_suche || (!gescrollt && !zeiger_ueber_liste_)) return std::nullopt;
  const std::string index = tk_.rufe({liste, "index", "@0,0"});
  const std::size_t zeile = static_cast<std::size_t>(tk::als_zahl(index.substr(0, index.find('.'))));
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (zeile < erste_zeile_[i] || zeile >= erste_zeile_[i + 1]) continue;
    Halt h{ids_[i], zeile - erste_zeile_[i], 0};
    const std::vector<std::string> linie = tk_.rufe_liste({liste, "dlineinfo", index});
    if (linie.size() == 5) h.y = tk::als_zahl(linie[1]);
    return h;
  }
  return std::nullopt;
}

void VerlaufAnsicht::halt_wiederherstellen(const Halt& h) {
  const auto pos = std::find(ids_.begin(), ids_.end(), h.id);
  if (pos == ids_.end()) return;
  const std::size_t i = static_cast<std::size_t>(pos - ids_.begin());
  const std::string index = std::to_string(std::min(erste_zeile_[i] + h.zeile, erste_zeile_[i + 1] - 1)) + ".0";
  tk_.rufe({liste, "yview", index});
  // The line stood part-way out of view, or below the list's inner margin.
  const std::vector<std::string> linie = tk_.rufe_liste({liste, "dlineinfo", index});
  if (linie.size() == 5 && tk::als_zahl(linie[1]) != h.y) {
    tk_.rufe({liste, "yview", "scroll", tk::als_zahl(linie[1]) - h.y, "pixels"});
  }
}

void VerlaufAnsicht::liste_zeichnen(const VerlaufListenModell& m, bool gleiche_suche) {
  std::vector<std::int64_t> ids;
  std::vector<std::size_t> erste_zeile;
  // The list's text line by line, each as pieces with their tags.
  std::vector<std::vector<std::pair<std::string, const char*>>> zeilen;
  for (const VerlaufZeilenModell& r : m.zeilen) {
    ids.push_back(r.id);
    erste_zeile.push_back(zeilen.size() + 1);
    const char* urteil_tag = r.urteil_farbe == SIGNAL  ? "urteil_go"
                             : r.urteil_farbe == ALARM ? "urteil_nachbessern"
                             : r.urteil_farbe == TEAL  ? "urteil_laeuft"
                                                       : "urteil_ohne";
    zeilen.push_back({{r.zeit + "  ", "zeit"},
                      {spalte(r.lauf, LAUF_SPALTE), ""},
                      {spalte(r.urteil, 13), urteil_tag},
                      {spalte(r.dauer, 8, true) + "  ", "blass"},
                      {spalte(r.macher, 10), "blass"},
                      {r.mission, ""}});
    if (!r.ausschnitt.empty()) {
      std::vector<std::pair<std::string, const char*>> ausschnitt{{"      ", "ausschnitt"}};
      for (const auto& [teil, treffer] : r.ausschnitt)
        ausschnitt.emplace_back(teil, treffer ? "treffer" : "ausschnitt");
      zeilen.push_back(std::move(ausschnitt));
    }
  }
  if (m.zeilen.empty()) zeilen.push_back({{m.leer, m.fehler ? "fehler" : "leer"}});
  erste_zeile.push_back(m.zeilen.empty() ? 1 : zeilen.size() + 1);
  // The list is read again after every stored run: the same rows are not
  // drawn again, and new ones keep the rows the user looks at in place
  // (else the part of the list scrolled to).
  std::string inhalt;
  for (const auto& zeile : zeilen) {
    for (const auto& [text, tag] : zeile) inhalt += text + '\x1f' + tag + '\x1f';
    inhalt += '\n';
  }
  if (inhalt == gezeichnet_) {
    ids_ = std::move(ids);
    erste_zeile_ = std::move(erste_zeile);
    return;
  }
  gezeichnet_ = std::move(inhalt);
  const std::string oben = tk_.rufe_liste({liste, "yview"}).at(0);
  const std::optional<Halt> halt = halt_merken(gleiche_suche);
  ids_ = std::move(ids);
  erste_zeile_ = std::move(erste_zeile);
  zeilen_text_ = std::move(zeilen);
  gefuellt_.assign(zeilen_text_.size(), false);
  tk_.konfiguriere(liste, {"-state", "normal"});
  tk_.rufe({liste, "delete", "1.0", "end"});
  // An empty line for each: the rows in view are written into theirs below.
  tk_.rufe({liste, "insert", "end", std::string(zeilen_text_.size() - 1, '\n')});
  tk_.konfiguriere(liste, {"-state", "disabled"});
  tk_.rufe({liste, "yview", "moveto", oben});
  if (halt) halt_wiederherstellen(*halt);
  sichtbare_fuellen();
  auswahl_zeigen(false);
}

void VerlaufAnsicht::sichtbare_fuellen() {
  if (gefuellt_.empty()) return;
  const auto zeile_bei = [this](const std::string& stelle) {
    const std::string index = tk_.rufe({liste, "index", stelle});
    return static_cast<std::size_t>(std::max(tk::als_zahl(index.substr(0, index.find('.'))), 1));
  };
  const std::size_t erste = zeile_bei("@0,0");
  const std::size_t letzte = zeile_bei("@0," + tk_.rufe({"winfo", "height", liste}));
  // A list not yet shown is one pixel high: it counts as high as it asks to be.
  const std::size_t sicht =
      std::max<std::size_t>(letzte + 1 - std::min(letzte, erste),
                            static_cast<std::size_t>(std::max(tk::als_zahl(tk_.cget(liste, "-height")), 1)));
  const std::size_t von = erste > sicht ? erste - sicht : 1;
  const std::size_t bis = std::min(erste + 2 * sicht, gefuellt_.size());
  // Tk moves a view whose first line is written or replaced to that line's
  // start: where it stood, to the pixel, is put back after.
  const std::vector<std::string> oben = tk_.rufe_liste({liste, "dlineinfo", std::to_string(erste) + ".0"});
  bool geschrieben = false;
  // Each run of empty lines in reach is replaced by its text in one insert.
  for (std::size_t z = von; z <= bis;) {
    if (gefuellt_[z - 1]) {
      ++z;
      continue;
    }
    std::size_t ende = z;
    while (ende < bis && !gefuellt_[ende]) ++ende;
    tk::Woerter einfuegen{liste, "insert", std::to_string(z) + ".0"};
    for (std::size_t k = z; k <= ende; ++k) {
      for (const auto& [text, tag] : zeilen_text_[k - 1]) {
        einfuegen.emplace_back(text);
        einfuegen.emplace_back(tag);
      }
      if (k < ende) {
        einfuegen.emplace_back("\n");
        einfuegen.emplace_back("");
      }
      gefuellt_[k - 1] = true;
    }
    if (!geschrieben) tk_.konfiguriere(liste, {"-state", "normal"});
    geschrieben = true;
    const std::string anfang = std::to_string(z) + ".0";
    if (ende > z) tk_.rufe({liste, "delete", anfang, std::to_string(ende) + ".0"});
    tk_.rufe(einfuegen);
    z = ende + 1;
  }
  if (!geschrieben) return;
  tk_.konfiguriere(liste, {"-state", "disabled"});
  if (oben.size() == 5) {
    const std::string index = std::to_string(erste) + ".0";
    tk_.rufe({liste, "yview", index});
    const std::vector<std::string> jetzt = tk_.rufe_liste({liste, "dlineinfo", index});
    if (jetzt.size() == 5 && jetzt[1] != oben[1]) {
      tk_.rufe({liste, "yview", "scroll", tk::als_zahl(jetzt[1]) - tk::als_zahl(oben[1]), "pixels"});
    }
  }
  auswahl_zeigen(false);
}

void VerlaufAnsicht::auswahl_zeigen(bool sichtbar_machen) {
  tk_.rufe({liste, "tag", "remove", "auswahl", "1.0", "end"});
  if (!ausgewaehlt_) return;
  const auto pos = std::find(ids_.begin(), ids_.end(), *ausgewaehlt_);
  if (pos == ids_.end()) return;
  const std::size_t i = static_cast<std::size_t>(pos - ids_.begin());
  const std::string von = std::to_string(erste_zeile_[i]) + ".0";
  const std::string bis = std::to_string(erste_zeile_[i + 1]) + ".0";
  tk_.rufe({liste, "tag", "add", "auswahl", von, bis == von ? von + " lineend" : bis});
  if (sichtbar_machen) tk_.rufe({liste, "see", von});
}

void VerlaufAnsicht::zeile_geklickt(int y) {
  const std::string index = tk_.rufe({liste, "index", "@0," + std::to_string(y)});
  const std::size_t zeile = static_cast<std::size_t>(tk::als_zahl(index.substr(0, index.find('.'))));
  for (std::size_t i = 0; i < ids_.size(); ++i) {
    if (zeile >= erste_zeile_[i] && zeile < erste_zeile_[i + 1]) {
      auswaehlen(i);
      return;
    }
  }
}

void VerlaufAnsicht::auswaehlen(std::size_t i) {
  if (i >= ids_.size()) return;
  const std::int64_t id = ids_[i];
  ausgewaehlt_ = id;
  auswahl_zeigen(true);
  const std::uint64_t nummer = ++detail_nummer_;
  im_hintergrund<DetailErgebnis>(
      *pool_, Auftraggeber::nutzer, tk_.ui(), lebenszeichen_,
      [datei = datei_, id] { return detail_lesen(datei, id); },
      [this, nummer](DetailErgebnis e) {
        if (nummer != detail_nummer_) return;
        if (!e.modell) {
          tk_.konfiguriere(leer_hinweis, {"-text", e.hinweis});
          if (!detail_->mission.empty()) tk_.rufe({"pack", "forget", tk_.rufe({"winfo", "parent", detail_->mission})});
          tk_.pack(leer_hinweis, {"-anchor", "w", "-padx", 18, "-pady", 12});
        } else {
          if (detail_->mission.empty()) {
            const std::string lauf_rahmen = tk_.widget("frame", detail_innen, {"-background", INK});
            detail_->_build_schwarm(lauf_rahmen);
          }
          const std::string lauf_rahmen = tk_.rufe({"winfo", "parent", detail_->mission});
          tk_.pack(lauf_rahmen, {"-fill", "both", "-expand", 1});
          // A run shown from its texts says so above them.
          if (e.hinweis.empty()) {
            tk_.rufe({"pack", "forget", leer_hinweis});
          } else {
            tk_.konfiguriere(leer_hinweis, {"-text", e.hinweis});
            tk_.pack(leer_hinweis, {"-anchor", "w", "-padx", 18, "-pady", paar(12, 0), "-before", lauf_rahmen});
          }
          detail_->anwenden(std::move(*e.modell));
          detail_->dokument_merken(std::move(e.dokument));
          tk_.rufe({detail_leinwand, "yview", "moveto", 0});
        }
        if (nach_detail) nach_detail();
      });
}

}  // namespace tandrel
