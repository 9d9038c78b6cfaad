#pragma once
// What the swarm view shows for one swarm status document, decided without
// any widget: the status line, mission, strategist, one card per maker, the
// result with its verdict, the timing line and the live log; and the search
// of the whole log for its filter.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "json/json_text.hpp"
#include "views/log_filter.hpp"

namespace tandrel {

// The eight card colours; card i takes colour i mod 8.
inline constexpr const char* MACHER_FARBEN[] = {"#f4b03c", "#c8ff3c", "#5eead4", "#e879f9",
                                                "#7c9cff", "#fb7185", "#a3e635", "#38bdf8"};

inline constexpr const char* WARTET_AUF_MACHER = "(wartet auf die Macher…)";

// Cards drawn at most; no real swarm has as many makers. Thousands of cards
// would take seconds to build and could not be read side by side anyway.
inline constexpr std::size_t MACHER_KARTEN = 24;

struct KartenModell {
  std::string titel;      // "MACHER {n}"
  std::string farbe;      // the card's colour
  std::string city_zeile;
  std::string safety_zeile;
  std::string text;

  bool operator==(const KartenModell&) const = default;
};

struct SchwarmModell {
  std::string status_text;
  std::string status_farbe;  // SIGNAL while running, DIM otherwise
  std::string mission;
  std::string strateg;
  std::size_t macher_anzahl = 0;
  std::vector<KartenModell> karten;  // max(1, macher_anzahl) cards, at most MACHER_KARTEN
  std::optional<std::string> weitere_macher;  // "+{n} weitere Macher" for the makers without a card
  std::optional<std::string> urteil;
  std::string synth_head;
  std::string synth_text;  // the result as shown, cut for display
  std::string werk;        // the whole result, for the copy button
  std::optional<std::string> timing;  // only when total_s is not blank
  std::string log;                    // every line of log_zeilen, joined by line breaks
  std::vector<std::string> log_zeilen;  // one line "[{ts}] {text}" per shown log entry
  std::vector<std::size_t> log_stellen;  // per line of log_zeilen: its entry's position in the log
  bool log_gekuerzt = false;             // older entries were left out

  bool operator==(const SchwarmModell&) const = default;
};

SchwarmModell schwarm_modell(const Json& d);

// Every log entry of the document whose line passes the filter, the newest
// LOG_ZEILEN_HOECHSTENS shown and the older ones only counted, each with its
// entry's position in the log as the model gives it. Formats every entry, so a document at the reader's
// bounds takes a worker a good part of a second; abgeloest is asked every 1024
// entries, and when it says yes the search ends with nothing.
std::optional<LogAuswahl> log_durchsuchen(const Json& d, const LogFilter& filter,
                                          const std::function<bool()>& abgeloest);

}  // namespace tandrel
