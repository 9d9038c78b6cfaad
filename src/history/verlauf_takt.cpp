#include "history/verlauf_takt.hpp"

#include <utility>

namespace tandrel {

VerlaufTakt::VerlaufTakt(VerlaufSchreiber& schreiber, Wecker wecker, std::chrono::milliseconds abstand)
    : schreiber_(schreiber), wecker_(std::move(wecker)), abstand_(abstand) {}

void VerlaufTakt::melden(std::string dienst, std::string lauf, std::string entscheidung,
                         std::function<VerlaufLauf()> bauen) {
  const bool derselbe = hat_lauf_ && lauf == lauf_ && dienst == dienst_;
  // The run that waits was replaced: its last state is kept before the new run's.
  if (wartend_ && !derselbe) loslassen();
  if (derselbe && im_takt_ && entscheidung == entscheidung_) {
    // Only the newest state waits; the one it replaces lets go of its document.
    wartendes_abgeben();
    wartend_ = Wartend{std::move(dienst), std::move(lauf), std::move(bauen)};
    return;
  }
  wartendes_abgeben();
  entscheidung_ = std::move(entscheidung);
  schreiben(std::move(dienst), std::move(lauf), std::move(bauen));
  takt_beginnen();
}

void VerlaufTakt::loslassen() {
  if (!wartend_) return;
  Wartend w = std::move(*wartend_);
  wartend_.reset();
  schreiben(std::move(w.dienst), std::move(w.lauf), std::move(w.bauen));
}

void VerlaufTakt::wartendes_abgeben() {
  if (!wartend_) return;
  std::function<VerlaufLauf()> bauen = std::move(wartend_->bauen);
  wartend_.reset();
  if (abgeben) abgeben(std::move(bauen));
}

void VerlaufTakt::schreiben(std::string dienst, std::string lauf, std::function<VerlaufLauf()> bauen) {
  dienst_ = dienst;
  lauf_ = lauf;
  hat_lauf_ = true;
  schreiber_.aufnehmen(std::move(dienst), std::move(lauf), std::move(bauen));
}

void VerlaufTakt::takt_beginnen() {
  im_takt_ = true;
  const std::uint64_t nummer = ++takt_nummer_;
  std::weak_ptr<int> leben = leben_;
  wecker_(abstand_, [this, leben, nummer] {
    if (leben.lock()) takt_zu_ende(nummer);
  });
}

void VerlaufTakt::takt_zu_ende(std::uint64_t nummer) {
  // An interval begun later has taken this one's place.
  if (nummer != takt_nummer_) return;
  im_takt_ = false;
  if (!wartend_) return;
  loslassen();
  takt_beginnen();
}

}  // namespace tandrel
