#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace tandrel {

// The access token shared between the interface and the worker threads. A reader always
// gets either the old or the new value as a whole, never a mixture of both.
class TokenHalter {
 public:
  TokenHalter() = default;
  explicit TokenHalter(std::string anfang) : token_(std::move(anfang)) {}

  std::string lesen() const {
    std::lock_guard<std::mutex> sperre(mutex_);
    return token_;
  }

  void setzen(std::string neu) {
    std::lock_guard<std::mutex> sperre(mutex_);
    // Swapping keeps the lock short: the old value is released with the parameter.
    token_.swap(neu);
  }

 private:
  mutable std::mutex mutex_;
  std::string token_;
};

}  // namespace tandrel
