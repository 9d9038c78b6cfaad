#pragma once
// A text that appears word by word while a model "writes" it: the share of the
// time that has passed decides how many whole words are shown.

#include <string>
#include <vector>

namespace tandrel::demo {

class Wachstext {
 public:
  Wachstext() = default;
  explicit Wachstext(std::string voll) : voll_(std::move(voll)) {
    // A word ends where a run of non-blanks ends, so a cut never splits a character.
    for (std::size_t i = 0; i < voll_.size(); ++i) {
      const bool blank = voll_[i] == ' ' || voll_[i] == '\n';
      const bool naechstes_blank = i + 1 == voll_.size() || voll_[i + 1] == ' ' || voll_[i + 1] == '\n';
      if (!blank && naechstes_blank) enden_.push_back(i + 1);
    }
  }

  // anteil 0 gives the empty text, 1 or more the whole text.
  std::string bis(double anteil) const {
    if (anteil >= 1.0) return voll_;
    if (!(anteil > 0.0)) return {};
    const auto k = static_cast<std::size_t>(anteil * static_cast<double>(enden_.size()));
    return k == 0 ? std::string() : voll_.substr(0, enden_[k - 1]);
  }

  const std::string& voll() const { return voll_; }
  std::size_t woerter() const { return enden_.size(); }

 private:
  std::string voll_;
  std::vector<std::size_t> enden_;
};

}  // namespace tandrel::demo
