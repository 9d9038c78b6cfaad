#pragma once
// One network operation that the user starts: the work runs on a background
// thread of its own, its outcome comes back to the UI thread through the UI
// queue. Nobody waits for the thread; an outcome that arrives after the main
// window closed, or after its owner is gone, is dropped.

#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "tk/ui_queue.hpp"

namespace tandrel {

// arbeit runs on the new thread and must hold its own shared pointers to all
// it needs; fertig runs on the UI thread with arbeit's result, but only while
// the queue is open and besitzer still lives.
template <class Ergebnis>
void im_hintergrund(std::shared_ptr<tk::UiWarteschlange> ui, std::weak_ptr<const void> besitzer,
                    std::function<Ergebnis()> arbeit, std::function<void(Ergebnis)> fertig) {
  std::thread([ui = std::move(ui), besitzer = std::move(besitzer), arbeit = std::move(arbeit),
               fertig = std::move(fertig)]() mutable {
    auto ergebnis = std::make_shared<Ergebnis>(arbeit());
    ui->post([besitzer = std::move(besitzer), fertig = std::move(fertig), ergebnis] {
      if (besitzer.lock()) fertig(std::move(*ergebnis));
    });
  }).detach();
}

}  // namespace tandrel
