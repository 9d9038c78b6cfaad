// Telling the user that a run was decided while they looked elsewhere: a
// desktop notification, the window's urgency hint and a mark on SCHWARM in
// the sidebar, which stays until SCHWARM is seen with the window in front.

#include "app/client_intern.hpp"
#include "app/konfiguration.hpp"
#include "app/tandrel_client.hpp"
#include "files/vorlieben.hpp"
#include "notify/desktop_meldung.hpp"
#include "settings/auswahl_stil.hpp"
#include "settings/einstellungen.hpp"
#include "tk/fenster_dringlich.hpp"
#include "tk/tk_layer.hpp"
#include "ui/farbwechsel.hpp"
#include "ui/hintergrund.hpp"
#include "ui/toolkit_stil.hpp"
#include "views/lauf_waechter.hpp"

namespace tandrel {

void TandrelClient::lauf_gesehen(const Json& dokument, const std::optional<std::string>& urteil) {
  const std::optional<LaufAnlass> anlass = waechter_->sehen(dokument, urteil);
  if (!anlass) return;
  const bool fokus = fenster_hat_fokus();
  if (!fokus || _aktiver_tab != "SCHWARM") schwarm_markieren(true);
  if (fokus || !vorlieben_->benachrichtigungen.load()) return;
  if (!dringlich_) dringlich_ = fenster_dringlich(tk_, root, true);
  // One notification on its way at a time: a bus that hangs holds one worker
  // until its deadline, never one per run. The runs decided meanwhile wait,
  // the oldest given up when too many do.
  if (meldungen_wartend_->size() >= MELDUNGEN_WARTEND) meldungen_wartend_->pop_front();
  meldungen_wartend_->push_back(DesktopMeldung{anlass->titel, anlass->text, anlass->fehlgeschlagen});
  if (!meldung_unterwegs_) naechste_meldung();
}

void TandrelClient::naechste_meldung() {
  // The switch turned off while they waited covers them too.
  if (!vorlieben_->benachrichtigungen.load()) meldungen_wartend_->clear();
  if (meldungen_wartend_->empty()) return;
  DesktopMeldung meldung = std::move(meldungen_wartend_->front());
  meldungen_wartend_->pop_front();
  meldung_unterwegs_ = true;
  const bool angenommen = im_hintergrund<bool>(
      *arbeitspool, Auftraggeber::nutzer, tk_.ui(), lebenszeichen_,
      [meldung = std::move(meldung), bus = konfig_->bus_adresse, frist = konfig_->meldung_frist] {
        return desktop_melden(meldung, bus, frist);
      },
      [this](bool) {
        meldung_unterwegs_ = false;
        naechste_meldung();
      });
  // Refused only while the pool ends: nothing more goes out.
  if (!angenommen) {
    meldung_unterwegs_ = false;
    meldungen_wartend_->clear();
  }
}

bool TandrelClient::standard_fokus() {
  // Empty while the application has no keyboard focus; a focus in the
  // settings window is not the main window's.
  const std::string f = tk_.rufe({"focus"});
  return !f.empty() && tk_.rufe({"winfo", "toplevel", f}) == root;
}

void TandrelClient::schwarm_markieren(bool an) {
  if (an == schwarm_markiert_) return;
  NavEintrag* e = nav_eintrag("SCHWARM");
  if (!e) return;
  schwarm_markiert_ = an;
  tk_.konfiguriere(e->lbl, {"-text", an ? "  SCHWARM  " + std::string(SCHWARM_MARKE) : std::string("  SCHWARM")});
}

void TandrelClient::angesehen_pruefen() {
  if (!schwarm_markiert_ && !dringlich_) return;
  if (!fenster_hat_fokus()) return;
  if (dringlich_) {
    fenster_dringlich(tk_, root, false);
    dringlich_ = false;
  }
  if (_aktiver_tab == "SCHWARM") schwarm_markieren(false);
}

void TandrelClient::benachrichtigungen_setzen(bool an) {
  vorlieben_->benachrichtigungen.store(an);
  vorlieben_sichern();
}

void TandrelClient::hoher_kontrast_setzen(bool an) {
  vorlieben_->hoher_kontrast.store(an);
  palette_umschalten(tk_, an);
  // Themed styles and the option database are no widgets; they are set up
  // again from the new palette.
  auswahl_stil_anlegen(tk_, schrift);
  toolkit_stil_anlegen(tk_);
  vorlieben_sichern();
}

void TandrelClient::vorlieben_sichern() {
  // Written on a worker, as the values are when the write begins, so the last
  // switch wins even when two writes overtake each other.
  const bool angenommen = im_hintergrund<bool>(
      *arbeitspool, Auftraggeber::nutzer, tk_.ui(), lebenszeichen_,
      [v = vorlieben_, datei = vorlieben_pfad(konfig_->home)] {
        std::lock_guard<std::mutex> sperre(v->schreiben);
        return vorlieben_speichern(datei, Vorlieben{v->benachrichtigungen.load(), v->hoher_kontrast.load()});
      },
      [this](bool gespeichert) { einstellungen_->vorlieben_gespeichert(gespeichert); });
  if (!angenommen) einstellungen_->vorlieben_gespeichert(false);
}

}  // namespace tandrel
