#include "pool.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "json/json_text.hpp"

namespace tandrel::demo {
namespace {

struct Eintrag {
  const char* provider;
  const char* familie;
  const char* name;
  const char* kategorie;
};

// No name here is part of another entry's id, so a maker's city marks exactly
// its own model in the console's pool view.
constexpr Eintrag KATALOG[] = {
    {"groq", "meta-llama", "llama-3.3-70b-versatile", "general"},
    {"nvidia", "nvidia", "nemotron-ultra-253b", "reasoning"},
    {"mistral", "mistralai", "codestral-2501", "code"},
    {"google", "gemini", "gemini-2.5-pro", "reasoning"},
    {"cerebras", "meta-llama", "llama-4-scout-17b", "general"},
    {"openrouter", "qwen", "qwen-2.5-coder-32b", "code"},
    {"groq", "deepseek", "deepseek-r1-distill-llama-70b", "reasoning"},
    {"google", "gemma", "gemma-3-27b-it", "general"},
    {"cerebras", "qwen", "qwen-3-coder-480b", "code"},
    {"openrouter", "qwen", "qwq-32b-preview", "reasoning"},
    {"mistral", "mistralai", "mistral-large-2411", "general"},
    {"nvidia", "bigcode", "starcoder2-15b", "code"},
    {"mistral", "mistralai", "magistral-medium", "reasoning"},
    {"groq", "meta-llama", "llama-3.1-8b-instant", "general"},
    {"groq", "moonshotai", "kimi-dev-72b", "code"},
    {"cerebras", "qwen", "qwen-3-235b-thinking", "reasoning"},
    {"nvidia", "meta", "llama-4-maverick-17b", "general"},
    {"mistral", "mistralai", "devstral-medium", "code"},
    {"sambanova", "deepseek-ai", "deepseek-v3-0324", "reasoning"},
    {"google", "gemini", "gemini-2.0-flash-lite", "general"},
    {"github", "deepseek", "deepseek-coder-v2-lite", "code"},
    {"openrouter", "microsoft", "phi-4-reasoning-plus", "reasoning"},
    {"openrouter", "moonshotai", "kimi-k2-instruct", "general"},
    {"openrouter", "mistralai", "codestral-mamba", "code"},
    {"groq", "openai", "gpt-oss-120b", "reasoning"},
    {"mistral", "mistralai", "mistral-small-3.1", "general"},
    {"nvidia", "ibm", "granite-34b-code", "code"},
    {"groq", "qwen", "qwen3-32b", "reasoning"},
    {"nvidia", "nvidia", "nemotron-nano-9b", "general"},
    {"huggingface", "bigcode", "starcoder2-7b", "code"},
    {"nvidia", "microsoft", "phi-4-mini-reasoning", "reasoning"},
    {"openrouter", "z-ai", "glm-4.5-air", "general"},
    {"cloudflare", "qwen", "qwen2.5-coder-7b", "code"},
    {"openrouter", "deepseek", "deepseek-prover-v2", "reasoning"},
    {"cloudflare", "meta", "llama-3.2-3b-instruct", "general"},
    {"google", "gemini", "gemini-2.0-flash-thinking", "reasoning"},
    {"huggingface", "mistralai", "mixtral-8x7b-instruct", "general"},
    {"cerebras", "zai", "glm-4.6", "reasoning"},
    {"groq", "google", "gemma2-9b-it", "general"},
    {"github", "openai", "gpt-4o-mini", "general"},
    {"sambanova", "meta-llama", "llama-3.1-405b", "general"},
    {"openrouter", "nousresearch", "hermes-3-405b", "general"},
    {"google", "gemini", "gemini-2.5-flash", "general"},
};
constexpr std::size_t KATALOG_GROESSE = std::size(KATALOG);
// Enough digits for the largest pool the command line allows.
constexpr std::size_t NUMMER_STELLEN = 5;

// Below this share of offline models a change takes one more offline, above it one comes back.
constexpr double OFFLINE_ANTEIL = 0.12;

double gleichverteilt(Zufall& zufall, double von, double bis) {
  return std::uniform_real_distribution<double>(von, bis)(zufall);
}

bool enthaelt(const std::vector<std::size_t>& liste, std::size_t wert) {
  return std::find(liste.begin(), liste.end(), wert) != liste.end();
}

}  // namespace

double auf_zehntel(double wert) { return std::round(wert * 10.0) / 10.0; }

Pool::Pool(std::size_t anzahl, Zufall& zufall) {
  modelle_.reserve(anzahl);
  const bool nummeriert = anzahl > KATALOG_GROESSE;
  for (std::size_t i = 0; i < anzahl; ++i) {
    const Eintrag& e = KATALOG[i % KATALOG_GROESSE];
    Modell m;
    m.name = e.name;
    if (nummeriert) {
      // A fixed-width number at the end: no numbered name lies inside another id.
      std::string nummer = std::to_string(i + 1);
      nummer.insert(0, NUMMER_STELLEN - std::min(NUMMER_STELLEN, nummer.size()), '0');
      m.name += "-" + nummer;
    }
    m.id = std::string(e.provider) + "/" + e.familie + "/" + m.name;
    m.provider = e.provider;
    m.kategorie = e.kategorie;
    m.latenz_s = auf_zehntel(gleichverteilt(zufall, 0.3, 6.0));
    m.live = std::bernoulli_distribution(0.9)(zufall);
    modelle_.push_back(std::move(m));
  }
}

void Pool::latenzen_driften(Zufall& zufall) {
  if (modelle_.empty()) return;
  const std::size_t anzahl = std::max<std::size_t>(1, modelle_.size() / 8);
  std::uniform_int_distribution<std::size_t> welches(0, modelle_.size() - 1);
  for (std::size_t i = 0; i < anzahl; ++i) {
    Modell& m = modelle_[welches(zufall)];
    m.latenz_s = std::clamp(auf_zehntel(m.latenz_s * gleichverteilt(zufall, 0.85, 1.15)), 0.2, 9.9);
  }
  ++stand_;
}

std::string Pool::live_wechseln(Zufall& zufall, const std::vector<std::size_t>& belegt) {
  std::size_t offline = 0;
  for (const Modell& m : modelle_) offline += m.live ? 0 : 1;
  const bool zurueckholen = static_cast<double>(offline) > OFFLINE_ANTEIL * static_cast<double>(modelle_.size());
  std::vector<std::size_t> kandidaten;
  for (std::size_t i = 0; i < modelle_.size(); ++i) {
    if (modelle_[i].live != zurueckholen && !enthaelt(belegt, i)) kandidaten.push_back(i);
  }
  // The pool keeps at least one live model.
  if (kandidaten.empty() || (!zurueckholen && offline + 1 >= modelle_.size())) return {};
  Modell& m = modelle_[kandidaten[std::uniform_int_distribution<std::size_t>(0, kandidaten.size() - 1)(zufall)]];
  m.live = zurueckholen;
  ++stand_;
  return zurueckholen ? "Pool: " + m.name + " ist wieder live" : "Pool: " + m.name + " antwortet nicht, offline";
}

std::size_t Pool::waehlen(Zufall& zufall, const std::string& kategorie, const std::vector<std::size_t>& ausser) const {
  const auto ziehe = [&](auto passt) -> std::optional<std::size_t> {
    std::vector<std::size_t> kandidaten;
    for (std::size_t i = 0; i < modelle_.size(); ++i) {
      if (passt(modelle_[i], i)) kandidaten.push_back(i);
    }
    if (kandidaten.empty()) return std::nullopt;
    return kandidaten[std::uniform_int_distribution<std::size_t>(0, kandidaten.size() - 1)(zufall)];
  };
  if (auto i = ziehe([&](const Modell& m, std::size_t i) {
        return m.live && m.kategorie == kategorie && !enthaelt(ausser, i);
      })) {
    return *i;
  }
  if (auto i = ziehe([&](const Modell& m, std::size_t i) { return m.live && !enthaelt(ausser, i); })) return *i;
  if (auto i = ziehe([&](const Modell& m, std::size_t) { return m.live; })) return *i;
  return std::uniform_int_distribution<std::size_t>(0, modelle_.size() - 1)(zufall);
}

std::string Pool::dokument_text() const {
  Json nach_kategorie = {{"reasoning", 0}, {"general", 0}, {"code", 0}};
  Json nach_provider = Json::object();
  Json belegschaft = Json::array();
  std::size_t live = 0;
  for (const Modell& m : modelle_) {
    belegschaft.push_back(
        {{"id", m.id}, {"kategorie", m.kategorie}, {"live", m.live}, {"latenz_s", m.latenz_s}, {"provider", m.provider}});
    if (!m.live) continue;
    ++live;
    nach_kategorie[m.kategorie] = nach_kategorie[m.kategorie].get<int>() + 1;
    nach_provider[m.provider] = nach_provider.value(m.provider, 0) + 1;
  }
  const Json dokument = {{"nach_kategorie", std::move(nach_kategorie)},
                         {"nach_provider", std::move(nach_provider)},
                         {"live", live},
                         {"belegschaft", std::move(belegschaft)}};
  return json_schreiben(dokument);
}

}  // namespace tandrel::demo
