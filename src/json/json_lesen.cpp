// The strict JSON reader. A document is read in one pass by the fast reader
// (json_schnell.cpp), which refuses without a reason; only then does the thorough reader
// here read it again to name the reason. That one passes a cheap bounds check over the
// bytes first, so that nothing is built for a document too deep or too large, and then
// builds with a SAX handler of our own: nlohmann's DOM builder looks up every key of an
// ordered object by a linear search, which makes an object of many keys cost quadratic
// time, and it reports failures by exceptions whose texts quote the input.

#include <algorithm>
#include <new>
#include <numeric>
#include <type_traits>
#include <vector>

#include "json/json_schnell.hpp"
#include "json/json_text.hpp"

namespace tandrel {

namespace {

// The first place of a repeated key with its last value, as nlohmann's own reader keeps
// it; found by sorting, so a large object costs n log n and not n squared. Glieder is a
// vector of key and value pairs: the one below Json's ordered map, or JsonRoh's members.
template <class Glieder>
void doppelte_schluessel_zusammenfuehren(Glieder& glieder) {
  const std::size_t n = glieder.size();
  if (n < 2) {
    return;
  }
  // Most objects are small: comparing every pair is cheaper there than sorting.
  if (n <= 8) {
    bool doppelt = false;
    for (std::size_t i = 1; i < n && !doppelt; ++i) {
      for (std::size_t j = 0; j < i && !doppelt; ++j) {
        doppelt = glieder[i].first == glieder[j].first;
      }
    }
    if (!doppelt) {
      return;
    }
  }
  std::vector<std::size_t> sortiert(n);
  std::iota(sortiert.begin(), sortiert.end(), std::size_t{0});
  std::stable_sort(sortiert.begin(), sortiert.end(),
                   [&](std::size_t a, std::size_t b) { return glieder[a].first < glieder[b].first; });
  std::vector<bool> behalten(n, true);
  bool doppelt = false;
  for (std::size_t anfang = 0; anfang < n;) {
    std::size_t ende = anfang + 1;
    while (ende < n && glieder[sortiert[ende]].first == glieder[sortiert[anfang]].first) {
      behalten[sortiert[ende]] = false;
      ++ende;
    }
    if (ende - anfang > 1) {
      doppelt = true;
      glieder[sortiert[anfang]].second = std::move(glieder[sortiert[ende - 1]].second);
    }
    anfang = ende;
  }
  if (!doppelt) {
    return;
  }
  Glieder neu;
  neu.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    if (behalten[i]) {
      neu.emplace_back(glieder[i].first, std::move(glieder[i].second));
    }
  }
  glieder.swap(neu);
}

// The failure reports of nlohmann's SAX parser, shared by both handlers below.
class Meldungen {
 public:
  template <class Ausnahme>
  bool parse_error(std::size_t stelle, const std::string&, const Ausnahme&) {
    // The exception's text quotes the input; only its kind and the position are kept.
    if constexpr (std::is_same_v<Ausnahme, Json::out_of_range>) {
      meldung_ = JSON_TEXT_ZAHL;
    } else if constexpr (std::is_same_v<Ausnahme, Json::parse_error>) {
      meldung_ = std::string(JSON_TEXT_UNGUELTIG) + " (Byte " + std::to_string(stelle) + ")";
    } else {
      meldung_ = JSON_TEXT_FEHLER;
    }
    return false;
  }

  const std::string& meldung() const { return meldung_; }

 private:
  std::string meldung_ = JSON_TEXT_FEHLER;
};

class Baumbauer : public Meldungen {
 public:
  explicit Baumbauer(Json& wurzel) : wurzel_(wurzel) {}

  bool null() { return einfuegen(nullptr) != nullptr; }
  bool boolean(bool wert) { return einfuegen(wert) != nullptr; }
  bool number_integer(Json::number_integer_t wert) { return einfuegen(wert) != nullptr; }
  bool number_unsigned(Json::number_unsigned_t wert) { return einfuegen(wert) != nullptr; }
  bool number_float(Json::number_float_t wert, const Json::string_t&) { return einfuegen(wert) != nullptr; }
  bool string(Json::string_t& wert) { return einfuegen(std::move(wert)) != nullptr; }
  bool binary(Json::binary_t& wert) { return einfuegen(std::move(wert)) != nullptr; }

  bool start_object(std::size_t) {
    stapel_.push_back(einfuegen(Json::value_t::object));
    return true;
  }
  // Appended without a search; repeated keys are merged when the object is complete.
  bool key(Json::string_t& schluessel) {
    auto& objekt = stapel_.back()->get_ref<Json::object_t&>();
    objekt.emplace_back(std::move(schluessel), nullptr);
    mitglied_ = &objekt.back().second;
    return true;
  }
  bool end_object() {
    // The plain vector below the ordered map, indexed by position.
    Json::object_t::Container& glieder = stapel_.back()->get_ref<Json::object_t&>();
    doppelte_schluessel_zusammenfuehren(glieder);
    stapel_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    stapel_.push_back(einfuegen(Json::value_t::array));
    return true;
  }
  bool end_array() {
    stapel_.pop_back();
    return true;
  }

 private:
  // Where the value went, so that a container can be filled next.
  template <class Wert>
  Json* einfuegen(Wert&& wert) {
    if (stapel_.empty()) {
      wurzel_ = Json(std::forward<Wert>(wert));
      return &wurzel_;
    }
    Json* oben = stapel_.back();
    if (oben->is_array()) {
      auto& liste = oben->get_ref<Json::array_t&>();
      liste.emplace_back(std::forward<Wert>(wert));
      return &liste.back();
    }
    *mitglied_ = Json(std::forward<Wert>(wert));
    return mitglied_;
  }

  Json& wurzel_;
  // The open containers; each pointer stays valid while its container is open, since
  // nothing is added to the containers around it meanwhile.
  std::vector<Json*> stapel_;
  Json* mitglied_ = nullptr;
};

bool ist_zahlzeichen(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// The texts of a document's numbers, in document order: the parser reports numbers in
// that order, so its n-th report belongs to the n-th number found here. Only strings
// need stepping over; literals and punctuation never start a number. nlohmann hands over
// the text of floats only, and "-0" or an integer's leading sign would be lost otherwise.
class Zahlentexte {
 public:
  explicit Zahlentexte(std::string_view bytes) : bytes_(bytes) {}

  std::string naechste() {
    while (stelle_ < bytes_.size()) {
      const char c = bytes_[stelle_];
      if (c == '"') {
        ueber_text();
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        const std::size_t anfang = stelle_;
        while (stelle_ < bytes_.size() && ist_zahlzeichen(bytes_[stelle_])) {
          ++stelle_;
        }
        return std::string(bytes_.substr(anfang, stelle_ - anfang));
      } else {
        ++stelle_;
      }
    }
    return {};
  }

 private:
  void ueber_text() {
    ++stelle_;
    while (stelle_ < bytes_.size()) {
      const char c = bytes_[stelle_++];
      if (c == '\\') {
        ++stelle_;
      } else if (c == '"') {
        return;
      }
    }
  }

  std::string_view bytes_;
  std::size_t stelle_ = 0;
};

// Builds a JsonRoh like Baumbauer builds a Json, with the numbers' texts.
class Rohbauer : public Meldungen {
 public:
  Rohbauer(JsonRoh& wurzel, std::string_view bytes) : wurzel_(wurzel), zahlen_(bytes) {}

  bool null() { return einfuegen(JsonRoh::Art::null) != nullptr; }
  bool boolean(bool wert) { return einfuegen(wert ? JsonRoh::Art::wahr : JsonRoh::Art::falsch) != nullptr; }
  bool number_integer(Json::number_integer_t) { return zahl(); }
  bool number_unsigned(Json::number_unsigned_t) { return zahl(); }
  bool number_float(Json::number_float_t, const Json::string_t&) { return zahl(); }
  bool string(Json::string_t& wert) {
    einfuegen(JsonRoh::Art::text)->text = std::move(wert);
    return true;
  }
  // JSON text holds no binary values.
  bool binary(Json::binary_t&) { return false; }

  bool start_object(std::size_t) {
    stapel_.push_back(einfuegen(JsonRoh::Art::objekt));
    return true;
  }
  bool key(Json::string_t& schluessel) {
    auto& glieder = stapel_.back()->glieder;
    glieder.emplace_back(std::move(schluessel), JsonRoh{});
    mitglied_ = &glieder.back().second;
    return true;
  }
  bool end_object() {
    doppelte_schluessel_zusammenfuehren(stapel_.back()->glieder);
    stapel_.pop_back();
    return true;
  }
  bool start_array(std::size_t) {
    stapel_.push_back(einfuegen(JsonRoh::Art::liste));
    return true;
  }
  bool end_array() {
    stapel_.pop_back();
    return true;
  }

 private:
  bool zahl() {
    einfuegen(JsonRoh::Art::zahl)->text = zahlen_.naechste();
    return true;
  }

  JsonRoh* einfuegen(JsonRoh::Art art) {
    JsonRoh* ziel = mitglied_;
    if (stapel_.empty()) {
      ziel = &wurzel_;
    } else if (stapel_.back()->art == JsonRoh::Art::liste) {
      ziel = &stapel_.back()->elemente.emplace_back();
    }
    ziel->art = art;
    return ziel;
  }

  JsonRoh& wurzel_;
  Zahlentexte zahlen_;
  // As in Baumbauer: each open container stays in place while it is open.
  std::vector<JsonRoh*> stapel_;
  JsonRoh* mitglied_ = nullptr;
};

bool ist_leerraum(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The checks of both readers before any value is built; nullptr when the bytes pass.
const char* vorpruefen(std::string_view bytes, std::size_t max_werte) {
  // nlohmann would skip a byte-order mark silently, so it is refused before parsing.
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    return JSON_TEXT_BOM;
  }
  if (!ist_gueltiges_utf8(bytes)) {
    return JSON_TEXT_UTF8;
  }
  if (bytes.find_first_not_of(" \t\n\r") == std::string_view::npos) {
    return JSON_TEXT_LEER;
  }
  // nlohmann's lexer takes a NUL byte for the end of the input and would accept what
  // came before it, so the bounds check refuses it along with depth and size.
  return json_grenzen_pruefen(bytes, JSON_MAX_TIEFE, max_werte);
}

}  // namespace

const char* json_grenzen_pruefen(std::string_view bytes, std::size_t max_tiefe, std::size_t max_werte) {
  if (bytes.find('\0') != std::string_view::npos) {
    return JSON_TEXT_NUL;
  }
  std::size_t tiefe = 0;
  std::size_t werte = 0;
  bool im_text = false;
  bool im_wort = false;  // inside a number or literal, which counts once
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (im_text) {
      // Bytes of multi-byte characters never equal '"' or '\\', so bytes suffice.
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        im_text = false;
      }
      continue;
    }
    bool neuer_wert = false;
    switch (c) {
      case '[':
      case '{':
        if (++tiefe > max_tiefe) {
          return JSON_TEXT_ZU_TIEF;
        }
        neuer_wert = true;
        im_wort = false;
        break;
      case ']':
      case '}':
        // Too many closers are the parser's concern; it stops there.
        if (tiefe > 0) {
          --tiefe;
        }
        im_wort = false;
        break;
      case '"':
        im_text = true;
        neuer_wert = true;
        im_wort = false;
        break;
      case ',':
      case ':':
        im_wort = false;
        break;
      default:
        if (ist_leerraum(c)) {
          im_wort = false;
        } else if (!im_wort) {
          im_wort = true;
          neuer_wert = true;
        }
        break;
    }
    if (neuer_wert && ++werte > max_werte) {
      return JSON_TEXT_ZU_VIELE;
    }
  }
  return nullptr;
}

JsonErgebnis json_gruendlich_lesen(std::string_view bytes) {
  try {
    if (const char* grund = vorpruefen(bytes, JSON_MAX_WERTE)) {
      return {std::nullopt, grund};
    }
    Json wert;
    Baumbauer bauer(wert);
    // Strict: anything but whitespace after the one value is an error.
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &bauer, Json::input_format_t::json, true, false)) {
      return {std::nullopt, bauer.meldung()};
    }
    return {std::move(wert), {}};
  } catch (const std::bad_alloc&) {
    return {std::nullopt, JSON_TEXT_SPEICHER};
  } catch (...) {
    return {std::nullopt, JSON_TEXT_FEHLER};
  }
}

JsonErgebnis json_lesen_mit_meldung(std::string_view bytes) {
  try {
    if (auto wert = json_schnell_lesen(bytes, JSON_MAX_WERTE)) {
      return {std::move(wert), {}};
    }
  } catch (const std::bad_alloc&) {
    return {std::nullopt, JSON_TEXT_SPEICHER};
  } catch (...) {
    return {std::nullopt, JSON_TEXT_FEHLER};
  }
  return json_gruendlich_lesen(bytes);
}

std::optional<Json> json_lesen(std::string_view bytes) { return json_lesen_mit_meldung(bytes).wert; }

JsonRoh::JsonRoh() = default;
JsonRoh::JsonRoh(const JsonRoh&) = default;
JsonRoh::JsonRoh(JsonRoh&&) noexcept = default;
JsonRoh& JsonRoh::operator=(const JsonRoh&) = default;
JsonRoh& JsonRoh::operator=(JsonRoh&&) noexcept = default;
JsonRoh::~JsonRoh() = default;

JsonRohErgebnis json_gruendlich_lesen_roh(std::string_view bytes, std::size_t max_werte) {
  try {
    if (const char* grund = vorpruefen(bytes, max_werte)) {
      return {std::nullopt, grund};
    }
    JsonRoh wert;
    Rohbauer bauer(wert, bytes);
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &bauer, Json::input_format_t::json, true, false)) {
      return {std::nullopt, bauer.meldung()};
    }
    return {std::move(wert), {}};
  } catch (const std::bad_alloc&) {
    return {std::nullopt, JSON_TEXT_SPEICHER};
  } catch (...) {
    return {std::nullopt, JSON_TEXT_FEHLER};
  }
}

JsonRohErgebnis json_lesen_roh(std::string_view bytes, std::size_t max_werte) {
  try {
    if (auto wert = json_schnell_lesen_roh(bytes, max_werte)) {
      return {std::move(wert), {}};
    }
  } catch (const std::bad_alloc&) {
    return {std::nullopt, JSON_TEXT_SPEICHER};
  } catch (...) {
    return {std::nullopt, JSON_TEXT_FEHLER};
  }
  return json_gruendlich_lesen_roh(bytes, max_werte);
}

}  // namespace tandrel
