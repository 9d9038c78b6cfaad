// A refresh tick with three unchanged documents of about 5 MB each: the
// signatures prepared once on the poller thread, against rendering each
// document's text at every tick and comparing it with the last one.

#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "dokumente.hpp"
#include "service/refresh_plan.hpp"

using namespace tandrel;
using Uhr = std::chrono::steady_clock;

namespace {

double millisekunden(Uhr::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The straightforward way: a text rendering of every present document at every tick.
bool geaendert_per_text(std::map<std::string, std::string>& sigs, const std::string& key, const Json& wert) {
  std::string text = wert.dump();
  auto it = sigs.find(key);
  if (it != sigs.end() && it->second == text) return false;
  sigs[key] = std::move(text);
  return true;
}

}  // namespace

int main() {
  constexpr std::size_t GROESSE = 5u << 20;
  constexpr int TICKS = 20;
  PollSnapshot s;
  auto vorbereitung = Uhr::now();
  s.schwarm_data = dokument_vorbereiten(bench::grosses_dokument(GROESSE, 1));
  s.ab_data = dokument_vorbereiten(bench::grosses_dokument(GROESSE, 2));
  s.bel_data = dokument_vorbereiten(bench::grosses_dokument(GROESSE, 3));
  double vorbereiten_ms = millisekunden(Uhr::now() - vorbereitung) / 3;
  std::printf("Dokumentgröße: %.1f MB (Text)\n", s.schwarm_data->wert.dump().size() / 1e6);

  Signaturen sigs;
  refresh_planen(s, sigs);
  auto start = Uhr::now();
  int neu = 0;
  for (int i = 0; i < TICKS; ++i) {
    RefreshPlan p = refresh_planen(s, sigs);
    neu += (p.schwarm != nullptr) + (p.autobahn != nullptr) + (p.belegschaft != nullptr);
  }
  double signatur_ms = millisekunden(Uhr::now() - start) / TICKS;

  std::map<std::string, std::string> texte;
  geaendert_per_text(texte, "schwarm", s.schwarm_data->wert);
  geaendert_per_text(texte, "ab", s.ab_data->wert);
  geaendert_per_text(texte, "bel", s.bel_data->wert);
  start = Uhr::now();
  for (int i = 0; i < TICKS; ++i) {
    neu += geaendert_per_text(texte, "schwarm", s.schwarm_data->wert);
    neu += geaendert_per_text(texte, "ab", s.ab_data->wert);
    neu += geaendert_per_text(texte, "bel", s.bel_data->wert);
  }
  double text_ms = millisekunden(Uhr::now() - start) / TICKS;

  std::printf("Tick mit vorbereiteten Signaturen: %.4f ms\n", signatur_ms);
  std::printf("Tick mit Textdarstellung je Tick:  %.2f ms\n", text_ms);
  std::printf("Verhältnis: %.0f : 1\n", text_ms / signatur_ms);
  std::printf("Einmalige Vorbereitung je Dokument (Poller-Thread): %.2f ms\n", vorbereiten_ms);
  // One line for bench/run.sh's table.
  std::printf("ERGEBNIS tick %.4f %.2f\n", signatur_ms, text_ms);
  return neu == 0 ? 0 : 1;
}
