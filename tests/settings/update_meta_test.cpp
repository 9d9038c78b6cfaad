// The version check's document rules and the outcome each answer shows.

#include <gtest/gtest.h>

#include "json/json_text.hpp"
#include "settings/update_meta.hpp"
#include "ui/aussehen.hpp"

namespace tandrel {
namespace {

TEST(UpdateMetaTest, VersionUndPruefsummeNachIhrenRegeln) {
  const std::string H = "ab12cd";
  struct Fall {
    const char* dokument;
    std::optional<long long> version;  // nothing: the check fails
    std::string sha256;
  };
  const Fall faelle[] = {
      {R"({"version": 374, "sha256": "ab12cd"})", 374, H},
      {R"({"version": 375})", 375, ""},
      {R"({})", 0, ""},
      {R"({"version": "375"})", 375, ""},
      {R"({"version": " +375 "})", 375, ""},
      {R"({"version": "\t-3\n"})", -3, ""},
      {R"({"version": 375.9})", 375, ""},
      {R"({"version": -375.9})", -375, ""},
      {R"({"version": true})", 1, ""},
      {R"({"version": false})", 0, ""},
      {R"({"version": null})", std::nullopt, ""},
      {R"({"version": "375.0"})", std::nullopt, ""},
      {R"({"version": "v375"})", std::nullopt, ""},
      {R"({"version": ""})", std::nullopt, ""},
      {R"({"version": "+"})", std::nullopt, ""},
      {R"({"version": "99999999999999999999"})", std::nullopt, ""},
      {R"({"version": 1e300})", std::nullopt, ""},
      {R"({"version": [375]})", std::nullopt, ""},
      {R"({"version": {"n": 375}})", std::nullopt, ""},
      {R"({"version": 375, "sha256": "  AB12CD \n"})", 375, H},
      {R"({"version": 375, "sha256": "   "})", 375, ""},
      {R"({"version": 375, "sha256": null})", 375, ""},
      {R"({"version": 375, "sha256": false})", 375, ""},
      {R"({"version": 375, "sha256": 0})", 375, ""},
      {R"({"version": 375, "sha256": true})", std::nullopt, ""},
      {R"({"version": 375, "sha256": 12})", std::nullopt, ""},
      {R"({"version": 375, "sha256": ["ab"]})", std::nullopt, ""},
      {R"([375])", std::nullopt, ""},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.dokument);
    const UpdateMetaErgebnis e = update_meta_lesen(*json_lesen(f.dokument));
    ASSERT_EQ(e.meta.has_value(), f.version.has_value()) << e.meldung;
    if (e.meta) {
      EXPECT_EQ(e.meta->version, *f.version);
      EXPECT_EQ(e.meta->sha256, f.sha256);
    } else {
      EXPECT_FALSE(e.meldung.empty());
    }
  }
}

TEST(UpdateMetaTest, AusgaengeDerPruefung) {
  struct Fall {
    UpdateMeta meta;
    Meldung meldung;
    bool knopf;
  };
  const Fall faelle[] = {
      {{375, "ab"}, {"Neue Version v375 verfügbar (installiert: v374).", SIGNAL}, true},
      {{375, ""}, {"Update verfügbar, aber kein Hash — gesperrt.", ALARM}, false},
      {{374, "ab"}, {"Du hast die neueste Version (v374).", DIM}, false},
      {{-1, ""}, {"Du hast die neueste Version (v374).", DIM}, false},
  };
  for (const Fall& f : faelle) {
    const PruefAnzeige a = pruef_anzeige(f.meta, 374);
    EXPECT_EQ(a.meldung, f.meldung);
    EXPECT_EQ(a.knopf_zeigen, f.knopf);
  }
  EXPECT_EQ(pruef_fehler(Ergebnis::status_von(401)), (Meldung{"Schlüssel falsch/fehlt", ALARM}));
  EXPECT_EQ(pruef_fehler(Ergebnis::status_von(500)), (Meldung{"Prüfen fehlgeschlagen (500)", ALARM}));
  EXPECT_EQ(pruef_fehler(Ergebnis::fehler(std::string(50, 'x'))),
            (Meldung{"Prüfen fehlgeschlagen: " + std::string(40, 'x'), ALARM}));
}

}  // namespace
}  // namespace tandrel
