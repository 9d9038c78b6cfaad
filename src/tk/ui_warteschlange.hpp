#pragma once
// Hands work from worker and poller threads to the UI thread through the Tcl
// event queue of the UI thread. Once the main window is gone the queue is
// closed: later posts and events still waiting are dropped, so a late result
// never reaches destroyed widgets.

#include <functional>
#include <memory>
#include <mutex>

struct Tcl_Event;
struct Tcl_ThreadId_;

namespace tandrel::tk {

class UiWarteschlange : public std::enable_shared_from_this<UiWarteschlange> {
 public:
  // Must be called on the UI thread: the queue belongs to the calling thread.
  static std::shared_ptr<UiWarteschlange> fuer_diesen_thread();

  // Any thread. Runs fn on the UI thread at its next turn of the event loop.
  void post(std::function<void()> fn);

  // UI thread. Drops everything posted from now on and everything still queued.
  void schliessen();
  bool offen() const;

 private:
  explicit UiWarteschlange(Tcl_ThreadId_* ui_thread) : ui_thread_(ui_thread) {}
  static int ausfuehren(Tcl_Event* ereignis, int flags);

  Tcl_ThreadId_* ui_thread_;
  mutable std::mutex mutex_;
  bool offen_ = true;
};

}  // namespace tandrel::tk
