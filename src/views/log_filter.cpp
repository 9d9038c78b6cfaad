#include "views/log_filter.hpp"

#include <algorithm>

#include "text/faltung.hpp"

namespace tandrel {

LogFilter::LogFilter(std::string_view eingabe) : muster_(gefaltet(eingabe)) {}

bool LogFilter::passt(std::string_view zeile, std::string& puffer) const {
  if (muster_.empty()) return true;
  falten(zeile, puffer);
  return puffer.find(muster_) != std::string::npos;
}

LogAuswahl log_auswahl(const std::vector<std::string>& zeilen, const LogFilter& filter) {
  LogAuswahl a;
  std::string puffer;
  std::size_t textzeile = 1;
  for (std::size_t i = 0; i < zeilen.size(); ++i) {
    const std::string& zeile = zeilen[i];
    if (!filter.passt(zeile, puffer)) continue;
    if (!a.eintraege.empty()) {
      a.text += '\n';
      ++textzeile;
    }
    a.eintraege.push_back(i);
    a.anfang.push_back(textzeile);
    a.text += zeile;
    // A log entry may span several text lines.
    textzeile += static_cast<std::size_t>(std::count(zeile.begin(), zeile.end(), '\n'));
  }
  return a;
}

std::size_t log_wiederfinden(const std::vector<std::string>& zeilen, const LogAuswahl& auswahl,
                             std::string_view alte_zeile, std::size_t alter_eintrag) {
  const std::size_t keine = auswahl.eintraege.size();
  std::size_t beste = keine;
  std::size_t abstand = 0;
  for (std::size_t k = 0; k < auswahl.eintraege.size(); ++k) {
    const std::size_t i = auswahl.eintraege[k];
    if (zeilen[i] != alte_zeile) continue;
    const std::size_t d = i > alter_eintrag ? i - alter_eintrag : alter_eintrag - i;
    if (beste == keine || d < abstand) {
      beste = k;
      abstand = d;
    }
  }
  if (beste != keine) return beste;
  const auto danach = std::lower_bound(auswahl.eintraege.begin(), auswahl.eintraege.end(), alter_eintrag);
  return static_cast<std::size_t>(danach - auswahl.eintraege.begin());
}

}  // namespace tandrel
