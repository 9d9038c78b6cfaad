#pragma once
// The single pass of the fast reader over a document's bytes: syntax, strings with their
// escapes and UTF-8, numbers, depth and the number of values, checked as they come. What
// it reads goes to a builder (Bauer), which makes the tree. It refuses by returning false
// and leaves the reason to the thorough reader, so it never needs to say why.
//
// A builder provides: null(), wahr(), falsch(); zahl(const Zahlform&), false when the
// number lies outside the range of a double; std::string& neuer_text() and
// neuer_schluessel(), which the pass fills; objekt_anfang(), objekt_ende(),
// liste_anfang(), liste_ende().

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "json/json_text.hpp"
#include "text/utf8.hpp"

namespace tandrel::schnell {

// A number as written: its text (valid JSON number syntax), and whether it has neither a
// fraction nor an exponent.
struct Zahlform {
  std::string_view text;
  bool ganz = true;
  bool negativ = false;
  std::size_t ziffern = 0;  // digits before any fraction
};

inline bool dezimalziffer(char c) { return c >= '0' && c <= '9'; }

template <class Bauer>
class Zerleger {
 public:
  Zerleger(std::string_view bytes, std::size_t max_werte, Bauer& bauer)
      : bytes_(bytes), p_(bytes.data()), ende_(bytes.data() + bytes.size()), max_werte_(max_werte), bauer_(bauer) {}

  // True when the bytes are exactly one valid value within the bounds, with whitespace around.
  bool lesen() {
    std::size_t tiefe = 0;
    leerraum();
    for (;;) {
      // A value begins here.
      if (p_ == ende_) return false;
      const char c = *p_;
      if (c == '{' || c == '[') {
        if (tiefe == JSON_MAX_TIEFE || !zaehlen()) return false;
        ++p_;
        const bool objekt = c == '{';
        im_objekt_[tiefe++] = objekt;
        if (objekt) {
          bauer_.objekt_anfang();
        } else {
          bauer_.liste_anfang();
        }
        leerraum();
        if (p_ == ende_) return false;
        if (*p_ != (objekt ? '}' : ']')) {
          if (objekt && !schluessel_lesen()) return false;
          continue;
        }
        ++p_;
        schliessen(objekt);
        --tiefe;
      } else if (!skalar_lesen(c)) {
        return false;
      }
      // After a value: the next one of its container, the container's end, or the end.
      for (;;) {
        leerraum();
        if (tiefe == 0) return p_ == ende_;
        if (p_ == ende_) return false;
        const char z = *p_++;
        const bool objekt = im_objekt_[tiefe - 1];
        if (z == ',') {
          leerraum();
          if (objekt && !schluessel_lesen()) return false;
          break;
        }
        if (z != (objekt ? '}' : ']')) return false;
        schliessen(objekt);
        --tiefe;
      }
    }
  }

 private:
  bool zaehlen() { return ++werte_ <= max_werte_; }

  void schliessen(bool objekt) {
    if (objekt) {
      bauer_.objekt_ende();
    } else {
      bauer_.liste_ende();
    }
  }

  void leerraum() {
    while (p_ < ende_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }

  bool wort(std::string_view w) {
    if (static_cast<std::size_t>(ende_ - p_) < w.size() || std::memcmp(p_, w.data(), w.size()) != 0) return false;
    p_ += w.size();
    return true;
  }

  bool skalar_lesen(char c) {
    if (!zaehlen()) return false;
    switch (c) {
      case '"':
        return text_lesen(bauer_.neuer_text());
      case 't':
        if (!wort("true")) return false;
        bauer_.wahr();
        return true;
      case 'f':
        if (!wort("false")) return false;
        bauer_.falsch();
        return true;
      case 'n':
        if (!wort("null")) return false;
        bauer_.null();
        return true;
      default:
        return (c == '-' || dezimalziffer(c)) && zahl_lesen();
    }
  }

  // A key with its colon, up to the value.
  bool schluessel_lesen() {
    if (p_ == ende_ || *p_ != '"' || !zaehlen() || !text_lesen(bauer_.neuer_schluessel())) return false;
    leerraum();
    if (p_ == ende_ || *p_ != ':') return false;
    ++p_;
    leerraum();
    return true;
  }

  // The first byte from p on that a string cannot simply copy: the quote, the backslash,
  // a control character or the start of a multi-byte character; ende_ when none.
  const char* bis_besonderem(const char* p) const {
#if defined(__SSE2__)
    // Sixteen bytes at a time; compared as signed bytes, those from 0x80 on are below 0x20.
    const __m128i anfuehrung = _mm_set1_epi8('"');
    const __m128i rueckstrich = _mm_set1_epi8('\\');
    const __m128i steuer = _mm_set1_epi8(0x20);
    while (ende_ - p >= 16) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      const __m128i treffer = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, anfuehrung), _mm_cmpeq_epi8(v, rueckstrich)),
                                           _mm_cmplt_epi8(v, steuer));
      const auto maske = static_cast<unsigned>(_mm_movemask_epi8(treffer));
      if (maske != 0) return p + std::countr_zero(maske);
      p += 16;
    }
#endif
    for (; p < ende_; ++p) {
      const auto c = static_cast<unsigned char>(*p);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
    }
    return p;
  }

  // The string at p_ (its opening quote) into aus, which is empty. Runs without escapes
  // are copied whole; multi-byte characters are checked and copied with them.
  bool text_lesen(std::string& aus) {
    ++p_;
    const char* lauf = p_;
    for (;;) {
      p_ = bis_besonderem(p_);
      if (p_ == ende_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        aus.append(lauf, p_);
        ++p_;
        return true;
      }
      if (c == '\\') {
        aus.append(lauf, p_);
        if (!escape_lesen(aus)) return false;
        lauf = p_;
      } else if (c < 0x20) {
        return false;
      } else {
        const std::size_t laenge = utf8_sequenzlaenge(bytes_, static_cast<std::size_t>(p_ - bytes_.data()));
        if (laenge == 0) return false;
        p_ += laenge;
      }
    }
  }

  bool vier_hex(char32_t& einheit) {
    if (ende_ - p_ < 4) return false;
    einheit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = *p_++;
      int ziffer = 0;
      if (dezimalziffer(c)) {
        ziffer = c - '0';
      } else if (c >= 'a' && c <= 'f') {
        ziffer = c - 'a' + 10;
      } else if (c >= 'A' && c <= 'F') {
        ziffer = c - 'A' + 10;
      } else {
        return false;
      }
      einheit = einheit * 16 + static_cast<char32_t>(ziffer);
    }
    return true;
  }

  // The escape at p_ (its backslash); a \u escape of a surrogate needs its partner.
  bool escape_lesen(std::string& aus) {
    if (ende_ - p_ < 2) return false;
    const char art = p_[1];
    p_ += 2;
    switch (art) {
      case '"':
      case '\\':
      case '/':
        aus += art;
        return true;
      case 'b':
        aus += '\b';
        return true;
      case 'f':
        aus += '\f';
        return true;
      case 'n':
        aus += '\n';
        return true;
      case 'r':
        aus += '\r';
        return true;
      case 't':
        aus += '\t';
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    char32_t einheit = 0;
    if (!vier_hex(einheit) || (einheit >= 0xDC00 && einheit <= 0xDFFF)) return false;
    if (einheit >= 0xD800 && einheit <= 0xDBFF) {
      char32_t zweite = 0;
      if (ende_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
      p_ += 2;
      if (!vier_hex(zweite) || zweite < 0xDC00 || zweite > 0xDFFF) return false;
      einheit = 0x10000 + ((einheit - 0xD800) << 10) + (zweite - 0xDC00);
    }
    utf8_anhaengen(aus, einheit);
    return true;
  }

  bool ziffern_lesen() {
    const char* anfang = p_;
    while (p_ < ende_ && dezimalziffer(*p_)) ++p_;
    return p_ > anfang;
  }

  bool zahl_lesen() {
    Zahlform zahl;
    const char* anfang = p_;
    zahl.negativ = *p_ == '-';
    if (zahl.negativ) ++p_;
    if (p_ == ende_) return false;
    if (*p_ == '0') {
      ++p_;
    } else if (!ziffern_lesen()) {
      return false;
    }
    zahl.ziffern = static_cast<std::size_t>(p_ - anfang) - (zahl.negativ ? 1 : 0);
    if (p_ < ende_ && *p_ == '.') {
      ++p_;
      if (!ziffern_lesen()) return false;
      zahl.ganz = false;
    }
    if (p_ < ende_ && (*p_ == 'e' || *p_ == 'E')) {
      ++p_;
      if (p_ < ende_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (!ziffern_lesen()) return false;
      zahl.ganz = false;
    }
    zahl.text = std::string_view(anfang, static_cast<std::size_t>(p_ - anfang));
    return bauer_.zahl(zahl);
  }

  std::string_view bytes_;
  const char* p_;
  const char* ende_;
  std::size_t max_werte_;
  std::size_t werte_ = 0;
  Bauer& bauer_;
  // Whether each open container is an object.
  bool im_objekt_[JSON_MAX_TIEFE] = {};
};

}  // namespace tandrel::schnell
