#pragma once
// One network operation that the user or a plug-in starts: the work runs on
// one of the pool's workers, its outcome comes back to the UI thread through
// the UI queue. Nobody waits for the work; an outcome that arrives after the
// main window closed, or after its owner is gone, is dropped.

#include <functional>
#include <memory>
#include <utility>

#include "ui/arbeits_pool.hpp"
#include "tk/ui_warteschlange.hpp"

namespace tandrel {

// arbeit runs on a worker and must hold its own shared pointers to all it
// needs; fertig runs on the UI thread with arbeit's result, but only while
// the queue is open and lebenszeichen still lives. Returns false when the pool
// refused the work; then neither runs.
template <class Ergebnis>
bool im_hintergrund(ArbeitsPool& pool, Auftraggeber von, std::shared_ptr<tk::UiWarteschlange> ui,
                    std::weak_ptr<const void> lebenszeichen, std::function<Ergebnis()> arbeit,
                    std::function<void(Ergebnis)> fertig) {
  return pool.einreihen(von, [ui = std::move(ui), lebenszeichen = std::move(lebenszeichen), arbeit = std::move(arbeit),
                              fertig = std::move(fertig)]() mutable {
    auto ergebnis = std::make_shared<Ergebnis>(arbeit());
    ui->post([lebenszeichen = std::move(lebenszeichen), fertig = std::move(fertig), ergebnis] {
      if (lebenszeichen.lock()) fertig(std::move(*ergebnis));
    });
  });
}

}  // namespace tandrel
