// The three live views and the direct chat as the application sees them:
// builders and updaters that hand over to the view objects, which own their
// widgets (the chat also starts its own workers).

#include "app/live_modelle.hpp"
#include "app/tandrel_client.hpp"
#include "commands/chat.hpp"
#include "views/autobahn_ansicht.hpp"
#include "views/belegschaft_ansicht.hpp"
#include "views/schwarm_ansicht.hpp"

namespace tandrel {
namespace {

// The model the poller prepared for exactly this document, taken out of its
// store; nothing when the document is another one (a test's, a view's own).
template <class Modell>
std::optional<Modell> vorbereitetes(const std::shared_ptr<LiveModelle>& modelle,
                                    std::shared_ptr<Vorbereitet<Modell>> LiveModelle::*feld, const Json& d) {
  if (!modelle) return std::nullopt;
  const std::shared_ptr<Vorbereitet<Modell>>& v = (*modelle).*feld;
  if (!v || &v->quelle->wert != &d || !v->modell) return std::nullopt;
  std::optional<Modell> m = std::move(v->modell);
  v->modell.reset();
  return m;
}

}  // namespace

void TandrelClient::_build_schwarm(const std::string& frame) {
  schwarm_ = std::make_unique<SchwarmAnsicht>(tk_, schrift, fenster_.status);
  schwarm_->arbeit_geben(arbeitspool, lebenszeichen());
  schwarm_->_build_schwarm(frame);
}

void TandrelClient::_build_autobahn(const std::string& frame) {
  autobahn_ = std::make_unique<AutobahnAnsicht>(tk_, schrift);
  autobahn_->_build_autobahn(frame);
  // Built after the window was shown, it may come after a tick found the data stale.
  if (veraltet_) autobahn_->veraltet_zeigen(true);
}

void TandrelClient::_build_belegschaft(const std::string& frame) {
  belegschaft_ = std::make_unique<BelegschaftAnsicht>(tk_, schrift);
  belegschaft_->_build_belegschaft(frame);
  belegschaft_->loslassen = [z = zustand](std::shared_ptr<const void> rest) { z->zurueckgeben(std::move(rest)); };
  if (veraltet_) belegschaft_->veraltet_zeigen(true);
}

void TandrelClient::_update_schwarm(const Json& d) {
  std::optional<SchwarmModell> fertig = vorbereitetes(tick_modelle_, &LiveModelle::schwarm, d);
  SchwarmModell m = fertig ? std::move(*fertig) : schwarm_modell(d);
  // Before drawing, so that a view that fails to draw costs no notification.
  lauf_gesehen(d, m.urteil);
  schwarm_->anwenden(std::move(m));
}

void TandrelClient::_update_autobahn(const Json& d) {
  std::optional<AutobahnModell> fertig = vorbereitetes(tick_modelle_, &LiveModelle::autobahn, d);
  if (fertig) {
    autobahn_->anwenden(*fertig);
    // Made on the poller's thread for this view alone, it is freed there too.
    zustand->zurueckgeben(std::make_shared<const AutobahnModell>(std::move(*fertig)));
  } else {
    autobahn_->anwenden(autobahn_modell(d));
  }
}

// The prepared pool model was made with the makers list of the tick's
// snapshot (passende_modelle), which is the one the tick hands over here.
void TandrelClient::_update_belegschaft(const Json& d, const Json& macher) {
  std::optional<BelegschaftModell> fertig = vorbereitetes(tick_modelle_, &LiveModelle::belegschaft, d);
  belegschaft_->anwenden(fertig ? std::move(*fertig) : belegschaft_modell(d, macher));
}

void TandrelClient::_werk_kopieren() { schwarm_->_werk_kopieren(); }

void TandrelClient::_build_chat(const std::string& frame) {
  chat_ = std::make_unique<ChatAnsicht>(tk_, schrift, zustand, dienst, arbeitspool, lebenszeichen());
  chat_->_build_chat(frame);
  chat_->schluessel_abgelehnt = [this] { schluessel_abgelehnt_zeigen(); };
}

}  // namespace tandrel
