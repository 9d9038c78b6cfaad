#include "views/log_filter.hpp"

#include <algorithm>

#include "tk/faltung.hpp"

namespace tandrel {

LogFilter::LogFilter(std::string_view eingabe) : muster_(gefaltet(eingabe)) {}

bool LogFilter::passt(std::string_view zeile, std::string& puffer) const {
  if (muster_.empty()) return true;
  falten(zeile, puffer);
  return puffer.find(muster_) != std::string::npos;
}

void log_anhaengen(LogAuswahl& a, std::string zeile, std::size_t eintrag) {
  std::size_t textzeile = 1;
  if (!a.zeilen.empty()) {
    // A log entry may span several text lines.
    const std::string& davor = a.zeilen.back();
    textzeile = a.anfang.back() + static_cast<std::size_t>(std::count(davor.begin(), davor.end(), '\n')) + 1;
    a.text += '\n';
  }
  a.text += zeile;
  a.zeilen.push_back(std::move(zeile));
  a.eintraege.push_back(eintrag);
  a.anfang.push_back(textzeile);
}

LogAuswahl log_auswahl(const std::vector<std::string>& zeilen, const LogFilter& filter,
                       const std::vector<std::size_t>& stellen) {
  LogAuswahl a;
  std::string puffer;
  for (std::size_t i = 0; i < zeilen.size(); ++i) {
    if (filter.passt(zeilen[i], puffer)) log_anhaengen(a, zeilen[i], i < stellen.size() ? stellen[i] : i);
  }
  return a;
}

std::size_t log_wiederfinden(const LogAuswahl& auswahl, std::string_view alte_zeile, std::size_t alter_eintrag) {
  const std::size_t keine = auswahl.eintraege.size();
  std::size_t beste = keine;
  std::size_t abstand = 0;
  for (std::size_t k = 0; k < auswahl.eintraege.size(); ++k) {
    const std::size_t i = auswahl.eintraege[k];
    if (auswahl.zeilen[k] != alte_zeile) continue;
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

std::string log_hinweis(const LogAuswahl& auswahl) {
  if (auswahl.weitere == 0) return {};
  return "… " + std::to_string(auswahl.weitere) + " ältere Treffer, nur die neuesten " +
         std::to_string(LOG_ZEILEN_HOECHSTENS) + " gezeigt";
}

}  // namespace tandrel
