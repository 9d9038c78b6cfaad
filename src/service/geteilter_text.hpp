#pragma once
// A text that several threads replace and read as a whole: the access token
// shared between the interface and the worker threads, the checksum an update
// is expected to have. A reader always gets either the old or the new value as
// a whole, never a mixture of both.

#include <mutex>
#include <string>
#include <utility>

namespace tandrel {

class GeteilterText {
 public:
  GeteilterText() = default;
  explicit GeteilterText(std::string anfang) : text_(std::move(anfang)) {}

  std::string lesen() const {
    std::lock_guard<std::mutex> sperre(mutex_);
    return text_;
  }

  void setzen(std::string neu) {
    std::lock_guard<std::mutex> sperre(mutex_);
    // Swapping keeps the lock short: the old value is released with the parameter.
    text_.swap(neu);
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace tandrel
