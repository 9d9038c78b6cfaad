#include "commands/auftrag_zeile.hpp"

#include <chrono>

#include "ui/aussehen.hpp"
#include "ui/dokument.hpp"
#include "ui/fehlertext.hpp"
#include "ui/hintergrund.hpp"

namespace tandrel {

namespace {
constexpr std::chrono::milliseconds MELDUNG_DAUER{4000};
constexpr std::size_t FEHLER_ZEICHEN = 30;
}  // namespace

AuftragZeile::AuftragZeile(tk::TkLayer& tk, std::shared_ptr<GeteilterZustand> zustand, std::shared_ptr<Dienst> dienst,
                           std::shared_ptr<ArbeitsPool> pool, std::weak_ptr<const void> lebenszeichen,
                           std::string auftrag, std::string send_btn, std::string send_msg)
    : tk_(tk),
      zustand_(std::move(zustand)),
      dienst_(std::move(dienst)),
      pool_(std::move(pool)),
      lebenszeichen_(std::move(lebenszeichen)),
      auftrag_(std::move(auftrag)),
      send_btn_(std::move(send_btn)),
      send_msg_(std::move(send_msg)) {}

void AuftragZeile::zeigen(const std::string& text, const std::string& farbe) {
  tk_.konfiguriere(send_msg_, {"-text", text, "-foreground", farbe});
}

void AuftragZeile::_senden() {
  // While an order is on its way the entry still holds it: a second start
  // would put the same order into the queue again.
  if (sendet_) return;
  const std::string text = ohne_rand(tk_.rufe({auftrag_, "get"}));
  if (text.empty()) {
    zeigen("leer", FAINT);
    return;
  }
  if (zustand_->token.lesen().empty()) {
    zeigen("erst Schlüssel speichern", ALARM);
    return;
  }
  sendet_ = true;
  tk_.konfiguriere(send_btn_, {"-state", "disabled"});
  zeigen("sende…", DIM);
  im_hintergrund<SendeAusgang>(
      *pool_, Auftraggeber::nutzer, tk_.ui(), lebenszeichen_,
      [dienst = dienst_, zustand = zustand_, text] { return _senden_thread(*dienst, *zustand, text); },
      [this](SendeAusgang a) {
        _senden_fertig(a.msg, a.farbe, a.ok);
        if (a.abgelehnt && schluessel_abgelehnt) schluessel_abgelehnt();
      });
}

SendeAusgang AuftragZeile::_senden_thread(const Dienst& dienst, const GeteilterZustand& zustand,
                                          const std::string& text) {
  const Ergebnis e = dienst.post_json(dienst_pfade::AUFTRAG, zustand.token.lesen(), Json{{"text", text}});
  if (auto fehler = fehlertext(e, FEHLER_ZEICHEN)) return {*fehler, ALARM, false, e.ist_status() && e.status == 401};
  // Only an absent position (or null, which says as little) shows "?"; 0 stays 0.
  return {"in Queue (Platz " + text_wenn_fehlend(feld(e.wert, "position"), "?") + ") ✓", SIGNAL, true};
}

void AuftragZeile::_senden_fertig(const std::string& msg, const std::string& farbe, bool ok) {
  sendet_ = false;
  tk_.konfiguriere(send_btn_, {"-state", "normal"});
  zeigen(msg, farbe);
  if (ok) tk_.rufe({auftrag_, "delete", 0, "end"});
  // Each outcome sets its own clearing, never cancelled; only the text goes, the colour stays.
  tk_.nach(MELDUNG_DAUER, [&tk = tk_, msg_label = send_msg_] {
    if (tk.existiert(msg_label)) tk.konfiguriere(msg_label, {"-text", ""});
  });
}

}  // namespace tandrel
