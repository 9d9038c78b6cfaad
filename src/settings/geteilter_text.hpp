#pragma once
// A text that several threads replace and read as a whole.

#include <mutex>
#include <string>

namespace tandrel {

class GeteilterText {
 public:
  void setzen(std::string text) {
    std::lock_guard<std::mutex> lock(mutex_);
    text_ = std::move(text);
  }
  std::string lesen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

}  // namespace tandrel
