/*
 * Builds the Tk widgets of the pipeline tab and brings them in line with each new model.
 * _build_autobahn has to run first: it creates the widgets that the other methods address and
 * measures astral_breite_, which text_abgleich needs to count places as the widget does. anwenden
 * then writes the labels and passes the runs to text_abgleichen, which edits the text widget.
 * gezeigt_ must mirror the widget's content exactly, as the places of an edit are computed from it
 * and not read back from Tk.
 */
#include "views/autobahn_ansicht.hpp"

#include <algorithm>

#include "tk/bausteine.hpp"
#include "views/autobahn_abgleich.hpp"

namespace tandrel {

using tk::label;
using tk::paar;
using tk::rahmen;

void AutobahnAnsicht::_build_autobahn(const std::string& p) {
  const Schriften& s = schrift_;
  leer_.bauen(p);
  const std::string info = rahmen(tk_, p, INK, {"-fill", "x", "-padx", 16, "-pady", paar(8, 4)});
  ab_status = label(tk_, info, "", s.MONO, INK, DIM, {"-side", "left"});
  ab_phase = label(tk_, info, "", s.c9_fett, INK, SIGNAL, {"-side", "right"});
  ab_aufgabe =
      label(tk_, p, "", s.MONO, PANEL, BONE, {"-fill", "x", "-padx", 16, "-pady", paar(0, 6)},
            {"-anchor", "w", "-justify", "left", "-wraplength", skaliert(1150, s.faktor), "-padx", 12, "-pady", 8});
  tk::umbruch_an_breite(tk_, ab_aufgabe);
  label(tk_, p, "PIPELINE", s.c8_fett, INK, DIM, {"-anchor", "w", "-padx", 18, "-pady", paar(4, 2)});
  const std::string rahmen_text = rahmen(tk_, p, INK, {"-fill", "both", "-expand", 1, "-padx", 16, "-pady", paar(0, 10)});
  ab_text = tk_.widget("text", rahmen_text,
                       {"-wrap", "word", "-borderwidth", 0, "-font", s.c8, "-background", "#0b0b0e", "-foreground",
                        BONE, "-state", "disabled"});
  const std::string leiste = tk_.widget("ttk::scrollbar", rahmen_text,
                                        {"-orient", "vertical", "-command", tk::Wort::liste({ab_text, "yview"})});
  // The bar first: a narrow window narrows the text, not the bar.
  tk_.pack(leiste, {"-side", "right", "-fill", "y"});
  tk_.pack(ab_text, {"-side", "left", "-fill", "both", "-expand", 1});
  // Bar and text name each other, so this option waits until the bar exists.
  tk_.konfiguriere(ab_text, {"-yscrollcommand", tk::Wort::liste({leiste, "set"})});

  // These tag names are the strings autobahn_modell puts into TextStueck::tag; a stage it does not
  // recognise arrives as "body".
  for (const auto& stufe : STUFEN_TAGS) {
    tk_.rufe({ab_text, "tag", "configure", stufe.name, "-foreground", stufe.farbe, "-font", s.c9_fett});
  }
  tk_.rufe({ab_text, "tag", "configure", "body", "-foreground", BONE, "-font", s.c8});
  tk_.rufe({ab_text, "tag", "configure", "city", "-foreground", DIM, "-font", s.c8});
  tk_.rufe({ab_text, "tag", "configure", "ts", "-foreground", FAINT, "-font", s.c7});
  // The places of a changed text count characters as the widget does; one
  // beyond U+FFFF counts as one or two, as Tcl keeps it.
  tk_.konfiguriere(ab_text, {"-state", "normal"});
  tk_.rufe({ab_text, "insert", "end", "\xF0\x9F\x98\x80"});
  const std::string ende = tk_.rufe({ab_text, "index", "1.end"});
  astral_breite_ = std::max(1, tk::als_zahl(ende.substr(ende.find('.') + 1)));
  // gezeigt_ starts empty, so the probe has to go before the first comparison.
  tk_.rufe({ab_text, "delete", "1.0", "end"});
  tk_.konfiguriere(ab_text, {"-state", "disabled"});
  leer_.zeigen(LEER_AUTOBAHN);
}

void AutobahnAnsicht::veraltet_zeigen(bool an) {
  // Every good pass brings the same state again; recolouring the texts would
  // make Tk lay out and redraw them for nothing.
  if (an == veraltet_) return;
  veraltet_ = an;
  tk_.konfiguriere(ab_phase, {"-foreground", an ? DIM : SIGNAL});
  tk_.rufe({ab_text, "tag", "configure", "body", "-foreground", an ? DIM : BONE});
}

void AutobahnAnsicht::anwenden(const AutobahnModell& m) {
  leer_.zeigen(m.leer_text);
  tk_.konfiguriere(ab_status, {"-text", m.lauf_text, "-foreground", DIM});
  // Only the text is set here; the colour belongs to veraltet_zeigen and so outlasts an update.
  tk_.konfiguriere(ab_phase, {"-text", m.arbeit_text});
  tk_.konfiguriere(ab_aufgabe, {"-text", m.aufgabe});

  text_abgleichen(m.stuecke);
}

namespace {

tk::Wort stelle_wort(const TextStelle& s) {
  return tk::Wort(std::to_string(s.zeile) + "." + std::to_string(s.zeichen));
}

}  // namespace

void AutobahnAnsicht::text_abgleichen(const std::vector<TextStueck>& stuecke) {
  // An unchanged pipeline keeps its selection and view; a changed one has
  // only its changed runs replaced.
  if (stuecke == gezeigt_) return;
  const auto ersetzungen = text_abgleich(gezeigt_, stuecke, astral_breite_);
  // A disabled text ignores insert and delete from the program too, so it is opened for the edits
  // and closed again below.
  tk_.konfiguriere(ab_text, {"-state", "normal"});
  if (ersetzungen) {
    for (const TextErsetzung& e : *ersetzungen) {
      // Old runs without a successor. A run that merely got shorter still carries one entry,
      // perhaps with empty text, and goes through replace.
      if (e.neu.empty()) {
        tk_.rufe({ab_text, "delete", stelle_wort(e.von), stelle_wort(e.bis)});
        continue;
      }
      tk::Woerter aufruf{ab_text};
      // Nothing old to remove: "Hallo" grown to "Hallo Welt" puts both places after the "o" and
      // inserts " Welt".
      if (e.von == e.bis) {
        aufruf.insert(aufruf.end(), {"insert", stelle_wort(e.von)});
      } else {
        aufruf.insert(aufruf.end(), {"replace", stelle_wort(e.von), stelle_wort(e.bis)});
      }
      for (const TextStueck& stueck : e.neu) {
        aufruf.emplace_back(stueck.text);
        aufruf.emplace_back(stueck.tag);
      }
      tk_.rufe(aufruf);
    }
  } else {
    tk_.rufe({ab_text, "delete", "1.0", "end"});
    // All runs go in with one insert: text and tag alternate.
    if (!stuecke.empty()) {
      tk::Woerter einfuegen{ab_text, "insert", "end"};
      // Three leading words plus a pair per run: two turns make eight runs, so 19 words.
      einfuegen.reserve(3 + 2 * stuecke.size());
      for (const TextStueck& stueck : stuecke) {
        einfuegen.emplace_back(stueck.text);
        einfuegen.emplace_back(stueck.tag);
      }
      tk_.rufe(einfuegen);
    }
  }
  tk_.konfiguriere(ab_text, {"-state", "disabled"});
  gezeigt_ = stuecke;
}

}  // namespace tandrel
