// The fast reader's builders. Values wait on one stack until their container closes;
// then they move into a container reserved for exactly their number. Appending to the
// ordered object directly would let its vector grow step by step, and each step copies
// every key, because the pairs of nlohmann's ordered map hold them as const.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "json/json_schnell.hpp"
#include "json/json_zerleger.hpp"

namespace tandrel {

namespace {

// A number the way nlohmann's reader takes it: an integer that fits 64 bits as
// unsigned (no sign) or signed (with a minus, "-0" too), anything else as a double,
// which must be finite.
struct Zahlwert {
  enum class Art : unsigned char { vorzeichenlos, ganz, kommazahl, ausserhalb };
  Art art = Art::ausserhalb;
  std::uint64_t vorzeichenlos = 0;
  std::int64_t ganz = 0;
  double kommazahl = 0;
};

double als_double(std::string_view text, bool& endlich) {
  double wert = 0;
  const auto [ende, fehler] = std::from_chars(text.data(), text.data() + text.size(), wert);
  if (fehler == std::errc() && ende == text.data() + text.size()) {
    endlich = true;
    return wert;
  }
  // from_chars leaves the value alone when it over- or underflows; strtod, which
  // nlohmann uses, gives infinity or the nearest tiny value. Rare enough to copy.
  const std::string kopie(text);
  wert = std::strtod(kopie.c_str(), nullptr);
  endlich = std::isfinite(wert);
  return wert;
}

Zahlwert zahl_umwandeln(const schnell::Zahlform& zahl) {
  Zahlwert w;
  if (zahl.ganz && zahl.ziffern <= 20) {
    std::uint64_t betrag = 0;
    bool passt = true;
    for (const char c : zahl.text.substr(zahl.negativ ? 1 : 0)) {
      const auto ziffer = static_cast<std::uint64_t>(c - '0');
      passt = passt && betrag <= (std::numeric_limits<std::uint64_t>::max() - ziffer) / 10;
      betrag = betrag * 10 + ziffer;
    }
    constexpr auto kleinster_betrag = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    if (passt && !zahl.negativ) {
      w.art = Zahlwert::Art::vorzeichenlos;
      w.vorzeichenlos = betrag;
      return w;
    }
    if (passt && betrag <= kleinster_betrag) {
      w.art = Zahlwert::Art::ganz;
      w.ganz = static_cast<std::int64_t>(0 - betrag);
      return w;
    }
  }
  bool endlich = false;
  w.kommazahl = als_double(zahl.text, endlich);
  w.art = endlich ? Zahlwert::Art::kommazahl : Zahlwert::Art::ausserhalb;
  return w;
}

// The stacks both builders share: the waiting values and keys, and where each open
// container's part of them begins.
template <class Wert>
class Wertestapel {
 public:
  std::string& neuer_schluessel() { return schluessel_.emplace_back(); }
  void objekt_anfang() { rahmen_.push_back({werte_.size(), schluessel_.size()}); }
  void liste_anfang() { rahmen_.push_back({werte_.size(), schluessel_.size()}); }
  Wert ergebnis() { return std::move(werte_.back()); }

 protected:
  // The closing object's members into its container, in order; a repeated key keeps
  // its first place and takes its last value.
  template <class Glieder>
  void glieder_uebernehmen(Glieder& ziel) {
    const Rahmen r = rahmen_.back();
    rahmen_.pop_back();
    std::string* schluessel = schluessel_.data() + r.schluessel;
    Wert* werte = werte_.data() + r.werte;
    const std::size_t n = schluessel_.size() - r.schluessel;
    if (!doppelte_planen(schluessel, n)) {
      ziel.reserve(n);
      for (std::size_t i = 0; i < n; ++i) ziel.emplace_back(std::move(schluessel[i]), std::move(werte[i]));
    } else {
      ziel.reserve(plan_.size());
      for (const auto& [platz, wert] : plan_) ziel.emplace_back(std::move(schluessel[platz]), std::move(werte[wert]));
    }
    schluessel_.erase(schluessel_.begin() + static_cast<std::ptrdiff_t>(r.schluessel), schluessel_.end());
    werte_.erase(werte_.begin() + static_cast<std::ptrdiff_t>(r.werte), werte_.end());
  }

  template <class Elemente>
  void elemente_uebernehmen(Elemente& ziel) {
    const std::size_t anfang = rahmen_.back().werte;
    rahmen_.pop_back();
    ziel.reserve(werte_.size() - anfang);
    for (std::size_t i = anfang; i < werte_.size(); ++i) ziel.emplace_back(std::move(werte_[i]));
    werte_.erase(werte_.begin() + static_cast<std::ptrdiff_t>(anfang), werte_.end());
  }

  std::vector<Wert> werte_;

 private:
  struct Rahmen {
    std::size_t werte;
    std::size_t schluessel;
  };

  // False when the n keys all differ. Otherwise plan_ lists, for each key's first place,
  // the place of its last value. Small objects compare every pair; larger ones sort,
  // which bounds the cost by n log n whatever keys a sender chooses.
  bool doppelte_planen(const std::string* schluessel, std::size_t n) {
    if (n < 2) return false;
    erster_.resize(n);
    bool doppelt = false;
    if (n <= 16) {
      for (std::size_t i = 0; i < n; ++i) {
        erster_[i] = i;
        for (std::size_t j = 0; j < i; ++j) {
          if (schluessel[j] == schluessel[i]) {
            erster_[i] = erster_[j];
            doppelt = true;
            break;
          }
        }
      }
    } else {
      sortiert_.resize(n);
      std::iota(sortiert_.begin(), sortiert_.end(), std::size_t{0});
      std::sort(sortiert_.begin(), sortiert_.end(), [&](std::size_t a, std::size_t b) {
        const int vergleich = schluessel[a].compare(schluessel[b]);
        return vergleich != 0 ? vergleich < 0 : a < b;
      });
      for (std::size_t k = 0; k < n; ++k) {
        const bool wie_vorher = k > 0 && schluessel[sortiert_[k]] == schluessel[sortiert_[k - 1]];
        erster_[sortiert_[k]] = wie_vorher ? erster_[sortiert_[k - 1]] : sortiert_[k];
        doppelt = doppelt || wie_vorher;
      }
    }
    if (!doppelt) return false;
    // The last value of each key, found at its first place.
    letzter_.assign(n, 0);
    for (std::size_t i = 0; i < n; ++i) letzter_[erster_[i]] = i;
    plan_.clear();
    for (std::size_t i = 0; i < n; ++i) {
      if (erster_[i] == i) plan_.emplace_back(i, letzter_[i]);
    }
    return true;
  }

  std::vector<std::string> schluessel_;
  std::vector<Rahmen> rahmen_;
  // Reused from object to object.
  std::vector<std::size_t> erster_, letzter_, sortiert_;
  std::vector<std::pair<std::size_t, std::size_t>> plan_;
};

class Jsonbauer : public Wertestapel<Json> {
 public:
  void null() { werte_.emplace_back(nullptr); }
  void wahr() { werte_.emplace_back(true); }
  void falsch() { werte_.emplace_back(false); }
  bool zahl(const schnell::Zahlform& zahl) {
    const Zahlwert w = zahl_umwandeln(zahl);
    switch (w.art) {
      case Zahlwert::Art::vorzeichenlos:
        werte_.emplace_back(w.vorzeichenlos);
        return true;
      case Zahlwert::Art::ganz:
        werte_.emplace_back(w.ganz);
        return true;
      case Zahlwert::Art::kommazahl:
        werte_.emplace_back(w.kommazahl);
        return true;
      case Zahlwert::Art::ausserhalb:
        break;
    }
    return false;
  }
  std::string& neuer_text() { return werte_.emplace_back(Json::value_t::string).get_ref<Json::string_t&>(); }
  void objekt_ende() {
    Json objekt(Json::value_t::object);
    // The plain vector below the ordered map: its reserve and emplace_back search nothing.
    glieder_uebernehmen(static_cast<Json::object_t::Container&>(objekt.get_ref<Json::object_t&>()));
    werte_.push_back(std::move(objekt));
  }
  void liste_ende() {
    Json liste(Json::value_t::array);
    elemente_uebernehmen(liste.get_ref<Json::array_t&>());
    werte_.push_back(std::move(liste));
  }
};

class Rohbaumbauer : public Wertestapel<JsonRoh> {
 public:
  void null() { werte_.emplace_back().art = JsonRoh::Art::null; }
  void wahr() { werte_.emplace_back().art = JsonRoh::Art::wahr; }
  void falsch() { werte_.emplace_back().art = JsonRoh::Art::falsch; }
  bool zahl(const schnell::Zahlform& zahl) {
    // Only the range is checked; the text stays as written.
    if (zahl_umwandeln(zahl).art == Zahlwert::Art::ausserhalb) return false;
    JsonRoh& wert = werte_.emplace_back();
    wert.art = JsonRoh::Art::zahl;
    wert.text.assign(zahl.text);
    return true;
  }
  std::string& neuer_text() {
    JsonRoh& wert = werte_.emplace_back();
    wert.art = JsonRoh::Art::text;
    return wert.text;
  }
  void objekt_ende() {
    JsonRoh objekt;
    objekt.art = JsonRoh::Art::objekt;
    glieder_uebernehmen(objekt.glieder);
    werte_.push_back(std::move(objekt));
  }
  void liste_ende() {
    JsonRoh liste;
    liste.art = JsonRoh::Art::liste;
    elemente_uebernehmen(liste.elemente);
    werte_.push_back(std::move(liste));
  }
};

}  // namespace

std::optional<Json> json_schnell_lesen(std::string_view bytes, std::size_t max_werte) {
  Jsonbauer bauer;
  if (!schnell::Zerleger<Jsonbauer>(bytes, max_werte, bauer).lesen()) return std::nullopt;
  return bauer.ergebnis();
}

std::optional<JsonRoh> json_schnell_lesen_roh(std::string_view bytes, std::size_t max_werte) {
  Rohbaumbauer bauer;
  if (!schnell::Zerleger<Rohbaumbauer>(bytes, max_werte, bauer).lesen()) return std::nullopt;
  return bauer.ergebnis();
}

}  // namespace tandrel
