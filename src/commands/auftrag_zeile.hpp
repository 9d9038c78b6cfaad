#pragma once
// The order row's behaviour: the entry's text goes to the service's queue as
// POST /auftrag on a worker thread; the row shows "sende…" meanwhile and then
// the queue position or why it failed, for 4 seconds.

#include <functional>
#include <memory>
#include <string>

#include "service/dienst.hpp"
#include "service/geteilter_zustand.hpp"
#include "tk/tk_layer.hpp"
#include "ui/arbeits_pool.hpp"

namespace tandrel {

// What a send ends with: the message, its colour, and whether the order was taken.
struct SendeAusgang {
  std::string msg;
  std::string farbe;
  bool ok = false;
  bool abgelehnt = false;  // the service refused the key (401)
};

class AuftragZeile {
 public:
  // auftrag, send_btn and send_msg are the row's widgets; the send runs on
  // pool; lebenszeichen expires with the application, after which late outcomes
  // are dropped.
  AuftragZeile(tk::TkLayer& tk, std::shared_ptr<GeteilterZustand> zustand, std::shared_ptr<Dienst> dienst,
               std::shared_ptr<ArbeitsPool> pool, std::weak_ptr<const void> lebenszeichen, std::string auftrag,
               std::string send_btn, std::string send_msg);

  // The button's command and the entry's Return key; does nothing while an
  // order is being sent.
  void _senden();
  // On a worker thread: sends the order and turns the answer into the row's message.
  static SendeAusgang _senden_thread(const Dienst& dienst, const GeteilterZustand& zustand, const std::string& text);
  void _senden_fertig(const std::string& msg, const std::string& farbe, bool ok);
  // Called after an outcome that the service refused the key; the key row says so.
  std::function<void()> schluessel_abgelehnt;

 private:
  void zeigen(const std::string& text, const std::string& farbe);

  tk::TkLayer& tk_;
  std::shared_ptr<GeteilterZustand> zustand_;
  std::shared_ptr<Dienst> dienst_;
  std::shared_ptr<ArbeitsPool> pool_;
  std::weak_ptr<const void> lebenszeichen_;
  std::string auftrag_, send_btn_, send_msg_;
  // From the start of a send until its outcome is shown.
  bool sendet_ = false;
};

}  // namespace tandrel
