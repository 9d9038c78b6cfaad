#pragma once
// Which live-log lines show for the text in the log's filter entry: those
// that hold it, ignoring letter case in every script. Decided without widgets,
// together with where each shown line starts, so that the view can keep the
// line the user scrolled to when the filter or the log changes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tandrel {

class LogFilter {
 public:
  LogFilter() = default;
  explicit LogFilter(std::string_view eingabe);

  // An empty filter shows every line.
  bool aktiv() const { return !muster_.empty(); }
  // Whether the line shows; puffer holds the folded line and is reused between calls.
  bool passt(std::string_view zeile, std::string& puffer) const;

 private:
  std::string muster_;  // the input, folded
};

// The filtered log shows at most this many lines, the newest; so does the log without a filter.
inline constexpr std::size_t LOG_ZEILEN_HOECHSTENS = 1000;

struct LogAuswahl {
  std::string text;                    // the shown lines, joined by single line breaks
  std::vector<std::string> zeilen;     // the shown lines one by one
  std::vector<std::size_t> eintraege;  // per shown line: its entry's position in the log
  std::vector<std::size_t> anfang;     // per shown line: the text line (from 1) where it starts
  std::size_t weitere = 0;             // matching entries older than the shown ones, left out
};

// Adds a line after those shown, eintrag being its entry's position in the log.
void log_anhaengen(LogAuswahl& auswahl, std::string zeile, std::size_t eintrag);

// The lines that pass the filter. stellen holds each line's position in the
// log; without it, a line's position is its index in zeilen.
LogAuswahl log_auswahl(const std::vector<std::string>& zeilen, const LogFilter& filter,
                       const std::vector<std::size_t>& stellen = {});

// Where a shown line went after the lines or the filter changed: the position
// among the newly shown lines of the line equal to alte_zeile that stood
// nearest to alter_eintrag, else of the first shown line after alter_eintrag.
// Returns auswahl.eintraege.size() when nothing fits.
std::size_t log_wiederfinden(const LogAuswahl& auswahl, std::string_view alte_zeile, std::size_t alter_eintrag);

// The note above the shown lines when the filter found more than it shows; empty otherwise.
std::string log_hinweis(const LogAuswahl& auswahl);

}  // namespace tandrel
