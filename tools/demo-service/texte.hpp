#pragma once
// What the simulated models write: German texts with umlauts, ß and „…“, so
// the console's text handling sees more than ASCII.

#include <string>
#include <vector>

#include "pool.hpp"

namespace tandrel::demo {

// The stages of the pipeline that makers work in, in turn.
inline constexpr const char* MACHER_ROLLEN[] = {"PLANER", "CODER", "KALKULATOR"};

// Missions for runs without an order, in turn.
const std::string& eingebaute_mission(std::size_t i);

std::string strateg_text(const std::string& mission, const std::vector<std::string>& rollen);
// 40 to 70 words from the role's stock of sentences.
std::string macher_text(const std::string& rolle, Zufall& zufall);
// Ends with the verdict line, "URTEIL: GO" or "URTEIL: NACHBESSERN".
std::string synthese_text(const std::string& mission, bool go);
// Mostly none; now and then one finding.
std::vector<std::string> safety_befunde(Zufall& zufall);
std::string chat_antwort(const std::string& frage, Zufall& zufall);

// The category a role's model comes from.
std::string rollen_kategorie(const std::string& rolle);

}  // namespace tandrel::demo
