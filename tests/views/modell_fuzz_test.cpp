// Random documents of every shape through the three view models: no crash,
// no exception, and every text valid UTF-8 (sanitizer builds check memory).

#include <random>

#include <gtest/gtest.h>

#include "views/autobahn_modell.hpp"
#include "views/belegschaft_modell.hpp"
#include "views/schwarm_modell.hpp"

namespace tandrel {
namespace {

// Grows random JSON values from one seeded generator. Every draw advances the same state, so an
// added or removed draw changes all the values after it. The same seed repeats a run only with the
// same standard library, because the distributions' algorithms are not fixed by the standard.
class Zufallsdokument {
 public:
  explicit Zufallsdokument(unsigned saat) : zufall_(saat) {}

  Json wert(int tiefe) {
    // Below depth 3 only the cases 0 to 5 can be drawn, which hold no children, so the recursion
    // ends. Text has two cases and is twice as likely as any other kind.
    switch (zahl(tiefe > 3 ? 6 : 8)) {
      case 0: return nullptr;
      case 1: return zahl(2) == 0;
      case 2: return static_cast<int>(zahl(2000)) - 1000;
      case 3: return std::uniform_real_distribution<double>(-1e6, 1e6)(zufall_);
      case 4:
      case 5: return text();
      case 6: {
        Json liste = Json::array();
        for (std::size_t i = zahl(6); i > 0; --i) liste.push_back(wert(tiefe + 1));
        return liste;
      }
      default: {
        Json objekt = Json::object();
        // A key drawn twice overwrites its earlier value, so the object may end up with fewer
        // members than drawn.
        for (std::size_t i = zahl(8); i > 0; --i) objekt[schluessel()] = wert(tiefe + 1);
        return objekt;
      }
    }
  }

 private:
  // Yields 0 to n - 1. n must be at least 1, as n - 1 would wrap around for 0.
  std::size_t zahl(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(zufall_); }

  std::string text() {
    // Each piece is valid UTF-8 by itself and so is any joined text; invalid bytes in a result
    // must therefore come from a model.
    static const char* teile[] = {"URTEIL:", " ", "\n", "GO", "nachbessern", "a/b", "/", "🙂", "ü", "[x]", "$y",
                                  "{", "\\", "running", "llama", ""};
    std::string t;
    for (std::size_t i = zahl(6); i > 0; --i) t += teile[zahl(std::size(teile))];
    return t;
  }

  // Mostly the names the views read, so the random values reach their code.
  std::string schluessel() {
    static const char* namen[] = {"phase", "lauf", "queue_offen", "status", "mission", "strateg", "city", "text",
                                  "macher", "provider", "safety", "synthese", "timing", "total_s", "strateg_s",
                                  "log", "ts", "updated", "working", "aufgabe", "turns", "stage",
                                  "nach_kategorie", "nach_provider", "live", "belegschaft", "id", "kategorie",
                                  "latenz_s", "reasoning", "general", "code", "groq", "x"};
    return namen[zahl(std::size(namen))];
  }

  std::mt19937 zufall_;
};

// A failed ASSERT leaves only this function, so the test goes on with the next text.
void pruefe(const std::string& text) { ASSERT_TRUE(ist_gueltiges_utf8(text)) << text; }

TEST(ModellFuzzTest, ZufaelligeDokumenteWerfenNicht) {
  Zufallsdokument gen(20261215);
  for (int runde = 0; runde < 3000; ++runde) {
    // The top level can be any kind of value, so the models must also cope with a bare null,
    // number or list.
    const Json d = gen.wert(0);
    const Json macher = gen.wert(1);
    const SchwarmModell s = schwarm_modell(d);
    pruefe(s.status_text + s.mission + s.strateg + s.synth_head + s.synth_text + s.log);
    for (const auto& k : s.karten) pruefe(k.city_zeile + k.safety_zeile + k.text);
    const AutobahnModell a = autobahn_modell(d);
    for (const auto& st : a.stuecke) pruefe(st.text);
    const BelegschaftModell b = belegschaft_modell(d, macher);
    for (const auto& sek : b.sektionen) {
      for (const auto& z : sek.zellen) pruefe(z.provider_zeile + z.name_zeile + z.latenz_zeile);
    }
  }
}

}  // namespace
}  // namespace tandrel
