#include "views/belegschaft_modell.hpp"

#include <gtest/gtest.h>

#include "ui/leer_hinweis.hpp"

#include "ui/aussehen.hpp"

namespace tandrel {
namespace {

std::vector<std::string> werte(const BelegschaftModell& m) {
  std::vector<std::string> w;
  for (const auto& z : m.zaehler) w.push_back(z.name + "=" + z.wert);
  return w;
}

TEST(BelegschaftModellTest, ZaehlerOhneKategorienUndProvider) {
  const Json d = Json::parse(R"({"belegschaft": [{"id": "a/b", "kategorie": "code", "live": true}]})");
  const BelegschaftModell m = belegschaft_modell(d, Json::parse(R"([{"city": "x"}, {"city": "y"}])"));
  EXPECT_EQ(werte(m), (std::vector<std::string>{"PROVIDER=0", "IM POOL=0", "REASONING=0", "GENERAL=0", "CODE=0",
                                                "IM EINSATZ=2"}));
  EXPECT_TRUE(m.chips.empty());
  ASSERT_EQ(m.sektionen.size(), 1u);
  EXPECT_EQ(m.sektionen[0].kopf, " CODE · 1 live");
  EXPECT_EQ(m.sektionen[0].farbe, "#f4b03c");
}

TEST(BelegschaftModellTest, ZaehlerUndChips) {
  const Json d = Json::parse(R"({"live": 13, "nach_kategorie": {"code": 4, "reasoning": 2},
      "nach_provider": {"groq": 3, "Nvidia": 5, "mistral": 5, "neu": 1}})");
  const BelegschaftModell m = belegschaft_modell(d, Json::array());
  EXPECT_EQ(werte(m), (std::vector<std::string>{"PROVIDER=4", "IM POOL=13", "REASONING=2", "GENERAL=0", "CODE=4",
                                                "IM EINSATZ=0"}));
  ASSERT_EQ(m.chips.size(), 4u);
  EXPECT_EQ(m.chips[0].text, "Nvidia 5");
  EXPECT_EQ(m.chips[0].farbe, SIGNAL);  // the lookup keeps letter case
  EXPECT_EQ(m.chips[1].text, "mistral 5");
  EXPECT_EQ(m.chips[1].farbe, "#ff7000");
  EXPECT_EQ(m.chips[2].text, "groq 3");
  EXPECT_EQ(m.chips[2].farbe, "#f55036");
  EXPECT_EQ(m.chips[3].farbe, SIGNAL);
}

TEST(BelegschaftModellTest, AuswahlUndReihenfolgeNachLatenz) {
  const Json d = Json::parse(R"({"belegschaft": [
      {"id": "p/r1", "kategorie": "reasoning", "live": true, "latenz_s": 2.5, "provider": "groq"},
      {"id": "r2", "kategorie": "reasoning", "live": true},
      {"id": "r3", "kategorie": "reasoning", "live": true, "latenz_s": 0.8},
      {"id": "r4", "kategorie": "reasoning", "live": true, "latenz_s": 120},
      {"id": "r5", "kategorie": "reasoning", "live": true, "latenz_s": 2.5},
      {"id": "tot", "kategorie": "reasoning", "live": false},
      {"id": "ohne_live", "kategorie": "reasoning"},
      {"id": "gross", "kategorie": "Reasoning", "live": true},
      {"id": "a/b/c", "kategorie": "general", "live": 1, "latenz_s": null},
      "kein Objekt"]})");
  const BelegschaftModell m = belegschaft_modell(d, Json::array());
  ASSERT_EQ(m.sektionen.size(), 2u);
  const PoolSektion& r = m.sektionen[0];
  EXPECT_EQ(r.kopf, " REASONING · 5 live");
  EXPECT_EQ(r.farbe, TEAL);
  std::vector<std::string> namen, latenzen;
  for (const auto& z : r.zellen) {
    namen.push_back(z.name_zeile);
    latenzen.push_back(z.latenz_zeile);
  }
  EXPECT_EQ(namen, (std::vector<std::string>{"r3", "r1", "r5", "r2", "r4"}));
  EXPECT_EQ(latenzen, (std::vector<std::string>{"latenz 0.8s", "latenz 2.5s", "latenz 2.5s", "latenz ?s",
                                                  "latenz 120s"}));
  EXPECT_EQ(r.zellen[1].provider_zeile, "[groq]");
  EXPECT_EQ(r.zellen[0].provider_zeile, "[]");
  EXPECT_EQ(m.sektionen[1].kopf, " GENERAL · 1 live");
  EXPECT_EQ(m.sektionen[1].zellen[0].name_zeile, "c");
  EXPECT_EQ(m.sektionen[1].zellen[0].latenz_zeile, "latenz ?s");
}

TEST(BelegschaftModellTest, ImEinsatz) {
  struct Fall {
    const char* id;
    std::vector<std::string> cities;
    bool erwartet;
  };
  const Fall faelle[] = {
      {"meta/llama-70b", {"llama-70b"}, true},         // city is the id's last part
      {"llama-70b", {"groq:llama-70b:latest"}, true},  // city contains the whole id
      {"meta/llama-70b", {"LLAMA-70B"}, false},        // letter case counts
      {"meta/llama-70b", {}, false},
      {"meta/llama-70b", {"qwen", "llama"}, true},
      // Empty cities and ids take no part.
      {"meta/llama-70b", {""}, false},
      {"", {"llama"}, false},
  };
  for (const auto& f : faelle) EXPECT_EQ(im_einsatz(f.id, f.cities), f.erwartet) << f.id;
}

TEST(BelegschaftModellTest, LangeStadtZaehltMitIhremAnfang) {
  // A city of megabytes once meant seconds of searching per pool update.
  std::string city = "groq:llama-70b ";
  city += std::string(10u << 20, 'x') + " qwen";
  const std::vector<std::string> cities = team_cities_von(Json::array({{{"city", city}}}));
  ASSERT_EQ(cities.size(), 1u);
  EXPECT_EQ(cities[0], city.substr(0, 256));
  EXPECT_TRUE(im_einsatz("llama-70b", cities));
  EXPECT_FALSE(im_einsatz("qwen", cities));
}

TEST(BelegschaftModellTest, MarkierteZelle) {
  const Json d = Json::parse(R"({"belegschaft": [
      {"id": "meta/llama", "kategorie": "code", "live": true, "latenz_s": 1},
      {"id": "qwen", "kategorie": "code", "live": true, "latenz_s": 2}]})");
  const Json macher = Json::parse(R"([{"city": "llama"}, {"status": "ohne city"}, 5])");
  const BelegschaftModell m = belegschaft_modell(d, macher);
  EXPECT_EQ(m.zaehler[5].wert, "3");
  EXPECT_TRUE(m.sektionen[0].zellen[0].in_einsatz);
  EXPECT_EQ(m.sektionen[0].zellen[0].latenz_zeile, "latenz 1s ▶ AKTIV");
  EXPECT_FALSE(m.sektionen[0].zellen[1].in_einsatz);
  EXPECT_EQ(m.sektionen[0].zellen[1].latenz_zeile, "latenz 2s");
}

TEST(BelegschaftModellTest, UnerwarteteTypen) {
  const Json d = Json::parse(R"({"nach_provider": [1, 2], "nach_kategorie": "x", "live": null,
      "belegschaft": {"a": 1}})");
  const BelegschaftModell m = belegschaft_modell(d, Json("macher als Text"));
  EXPECT_EQ(werte(m), (std::vector<std::string>{"PROVIDER=0", "IM POOL=0", "REASONING=0", "GENERAL=0", "CODE=0",
                                                "IM EINSATZ=0"}));
  EXPECT_TRUE(m.sektionen.empty());
  const BelegschaftModell p =
      belegschaft_modell(Json::parse(R"({"nach_provider": {"a": "viele", "b": 2, "c": null}})"), Json::array());
  ASSERT_EQ(p.chips.size(), 3u);
  EXPECT_EQ(p.chips[0].text, "b 2");
  EXPECT_EQ(p.chips[1].text, "a viele");
  EXPECT_EQ(p.chips[2].text, "c ");
}

// Counters alone are no pool: the tab says it is empty until a model is live.
TEST(BelegschaftModellTest, LeerOhneLiveModell) {
  struct Fall {
    const char* json;
    bool leer;
  };
  const Fall faelle[] = {
      {R"({"live": 3})", true},
      {R"({"belegschaft": [{"id": "a", "kategorie": "code"}]})", true},
      {R"({"belegschaft": [{"id": "a", "kategorie": "unbekannt", "live": true}]})", true},
      {R"({"belegschaft": [{"id": "a", "kategorie": "code", "live": true}]})", false},
  };
  for (const Fall& f : faelle) {
    const BelegschaftModell m = belegschaft_modell(Json::parse(f.json), Json::array());
    EXPECT_EQ(m.leer_text.has_value(), f.leer) << f.json;
    if (m.leer_text) {
      EXPECT_EQ(*m.leer_text, LEER_BELEGSCHAFT);
    }
  }
}

}  // namespace
}  // namespace tandrel
