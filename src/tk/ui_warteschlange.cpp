/*
 * Wraps each posted function in a Tcl event for the UI thread, whose event loop later runs it
 * through the handler. The mutex-guarded open flag is tested when posting and again before
 * running.
 */
#include "tk/ui_warteschlange.hpp"

#include <cstdio>
#include <exception>

#include <tcl.h>

namespace tandrel::tk {
namespace {

// Tcl frees the event block itself with ckfree after the handler returns 1;
// the C++ parts are released by the handler before that.
struct PostEreignis {
  // Must stay first: ausfuehren casts the address of this header back to the whole block.
  Tcl_Event kopf;
  std::function<void()>* arbeit;
  std::shared_ptr<UiWarteschlange>* ziel;
};

}  // namespace

std::shared_ptr<UiWarteschlange> UiWarteschlange::fuer_diesen_thread() {
  return std::shared_ptr<UiWarteschlange>(new UiWarteschlange(Tcl_GetCurrentThread()));
}

void UiWarteschlange::post(std::function<void()> fn) {
  std::lock_guard<std::mutex> sperre(mutex_);
  if (!offen_) return;
  auto* ev = static_cast<PostEreignis*>(static_cast<void*>(ckalloc(sizeof(PostEreignis))));
  ev->kopf.proc = &UiWarteschlange::ausfuehren;
  ev->kopf.nextPtr = nullptr;
  ev->arbeit = new std::function<void()>(std::move(fn));
  ev->ziel = new std::shared_ptr<UiWarteschlange>(shared_from_this());
  Tcl_ThreadQueueEvent(ui_thread_, &ev->kopf, TCL_QUEUE_TAIL);
  // Queueing alone does not wake a UI thread that is blocked waiting for events.
  Tcl_ThreadAlert(ui_thread_);
}

int UiWarteschlange::ausfuehren(Tcl_Event* ereignis, int /*flags*/) {
  auto* ev = reinterpret_cast<PostEreignis*>(ereignis);
  std::unique_ptr<std::function<void()>> arbeit(ev->arbeit);
  std::unique_ptr<std::shared_ptr<UiWarteschlange>> ziel(ev->ziel);
  // offen() gives the mutex back before the work starts, so the work may itself call post or
  // schliessen without deadlock.
  if ((*ziel)->offen()) {
    try {
      (*arbeit)();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "UI-Rückruf fehlgeschlagen: %s\n", e.what());
    }
  }
  // Also for dropped or failed work: 0 would keep the event queued with its pointers already
  // freed.
  return 1;
}

void UiWarteschlange::schliessen() {
  std::lock_guard<std::mutex> sperre(mutex_);
  offen_ = false;
}

bool UiWarteschlange::offen() const {
  std::lock_guard<std::mutex> sperre(mutex_);
  return offen_;
}

}  // namespace tandrel::tk
