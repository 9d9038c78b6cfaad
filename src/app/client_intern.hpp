#pragma once
// What the application object's own files share and nobody else needs.

#include <atomic>
#include <mutex>

namespace tandrel {

// The preferences while the program runs; the settings window switches them
// on the UI thread, workers write them to the file.
struct GeteilteVorlieben {
  std::atomic<bool> benachrichtigungen{true};
  std::atomic<bool> hoher_kontrast{false};
  std::mutex schreiben;  // one write of the file at a time
};

}  // namespace tandrel
