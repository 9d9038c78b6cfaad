// The large documents of the demo service that the scenario benchmark measures
// the console against: valid documents of the size promised, in the form the
// console reads, that change at every request or never.

#include <gtest/gtest.h>

#include "gross_dokumente.hpp"
#include "json/json_text.hpp"
#include "optionen.hpp"

namespace tandrel::demo {
namespace {

TEST(DemoGrosseDokumenteTest, DieOption) {
  const struct {
    const char* wert;
    std::optional<GrossModus> modus;  // none: refused
  } faelle[] = {
      {"wechselnd", GrossModus::wechselnd}, {"gleich", GrossModus::gleich}, {"", std::nullopt}, {"an", std::nullopt}};
  for (const auto& fall : faelle) {
    const auto gelesen = optionen_lesen({"--daten", "d", "--gross-dokumente", fall.wert});
    if (!fall.modus) {
      EXPECT_TRUE(std::holds_alternative<std::string>(gelesen)) << fall.wert;
      continue;
    }
    ASSERT_TRUE(std::holds_alternative<Konfiguration>(gelesen)) << fall.wert;
    EXPECT_EQ(std::get<Konfiguration>(gelesen).gross, *fall.modus) << fall.wert;
  }
  const auto ohne = optionen_lesen({"--daten", "d"});
  EXPECT_EQ(std::get<Konfiguration>(ohne).gross, GrossModus::aus);
}

TEST(DemoGrosseDokumenteTest, GrossGueltigUndWechselndOderGleich) {
  GrosseDokumente wechselnd(true, 20000, 7), gleich(false, 20000, 7);
  const struct {
    const char* pfad;
    std::size_t mindestens;
    const char* liste;
  } faelle[] = {
      {"/status", 4'000'000, "log"}, {"/autobahn", 3'500'000, "turns"}, {"/belegschaft", 2'000'000, "belegschaft"}};
  for (const auto& fall : faelle) {
    const std::string erste = *wechselnd.antwort(fall.pfad);
    const auto dokument = json_lesen(erste);
    ASSERT_TRUE(dokument && dokument->is_object()) << fall.pfad;
    EXPECT_GE(erste.size(), fall.mindestens) << fall.pfad;
    ASSERT_TRUE(dokument->contains(fall.liste)) << fall.pfad;
    EXPECT_GE(dokument->at(fall.liste).size(), 1000u) << fall.pfad;
    // Each answer differs from the one before, across both versions and back.
    std::string vorige = erste;
    for (int i = 0; i < 4; ++i) {
      const std::string naechste = *wechselnd.antwort(fall.pfad);
      EXPECT_NE(naechste, vorige) << fall.pfad << " Anfrage " << i;
      EXPECT_TRUE(json_lesen(naechste).has_value()) << fall.pfad << " Anfrage " << i;
      vorige = naechste;
    }
    const std::string fest = *gleich.antwort(fall.pfad);
    EXPECT_EQ(*gleich.antwort(fall.pfad), fest) << fall.pfad;
  }
  EXPECT_FALSE(wechselnd.antwort("/keys").has_value());
}

}  // namespace
}  // namespace tandrel::demo
