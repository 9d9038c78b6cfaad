// The live views' models as the poller thread prepares them: the same as the
// tick would make itself, kept while their documents stay, and taken only
// for the very documents the tick shows.

#include "app/live_modelle.hpp"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

DokumentPtr dok(const char* json) { return dokument_vorbereiten(Json::parse(json)); }

const LiveModelle& modelle(const std::shared_ptr<Aufbereitung>& a) {
  const auto* m = dynamic_cast<const LiveModelle*>(a.get());
  if (!m) throw std::logic_error("keine LiveModelle");
  return *m;
}

TEST(LiveModelleTest, GleichDenenDesUiThreads) {
  struct Fall {
    const char* schwarm;
    const char* autobahn;
    const char* belegschaft;
  };
  const Fall faelle[] = {
      {R"({"phase": "p", "lauf": 3, "status": "running", "macher": [{"city": "a/m1", "text": "  t  "}],
           "synthese": {"text": "Werk\nURTEIL: GO"}, "log": [{"ts": "1", "text": "x"}, 7]})",
       R"({"lauf": 3, "working": "CODER", "aufgabe": "A", "turns": [{"stage": "coder", "city": "c", "ts": "t",
           "text": "  \n viel Text \u00a0 "}, 5, {"text": 12.5}]})",
       R"({"live": 2, "nach_provider": {"groq": 2}, "nach_kategorie": {"code": 2}, "belegschaft": [
           {"id": "a/m1", "kategorie": "code", "live": true, "latenz_s": 0.5, "provider": "groq"},
           {"id": 17, "kategorie": "code", "live": 1, "provider": null}, {"kategorie": "general", "live": false},
           "kein Objekt"]})"},
      {R"({"phase": null, "macher": "kaputt", "synthese": 3})", R"({"turns": null, "status": "ruht"})",
       R"({"belegschaft": {"kein": "Liste"}, "live": "viele"})"},
      {R"({"lauf": 1})", R"({"turns": [{"stage": "mission", "text": ""}], "aufgabe": ""})", R"({"live": 0})"},
  };
  for (const Fall& f : faelle) {
    PollSnapshot s;
    s.schwarm_data = dok(f.schwarm);
    s.ab_data = dok(f.autobahn);
    s.bel_data = dok(f.belegschaft);
    const std::shared_ptr<Aufbereitung> aufbereitet = live_modelle_aufbereiten(s);
    const LiveModelle& m = modelle(aufbereitet);
    ASSERT_TRUE(m.schwarm && m.autobahn && m.belegschaft) << f.schwarm;
    EXPECT_EQ(*m.schwarm->modell, schwarm_modell(s.schwarm_data->wert)) << f.schwarm;
    EXPECT_EQ(*m.autobahn->modell, autobahn_modell(s.ab_data->wert)) << f.autobahn;
    EXPECT_EQ(*m.belegschaft->modell, belegschaft_modell(s.bel_data->wert, s.schwarm_data->macher)) << f.belegschaft;
  }
}

TEST(LiveModelleTest, UnveraenderteDokumenteBehaltenIhreModelle) {
  PollSnapshot s;
  s.schwarm_data = dok(R"({"phase": "a", "macher": [{"city": "m"}]})");
  s.ab_data = dok(R"({"lauf": 1})");
  s.bel_data = dok(R"({"live": 1})");
  s.aufbereitung = live_modelle_aufbereiten(s);
  // Nothing changed: the very same preparation comes back.
  EXPECT_EQ(live_modelle_aufbereiten(s), s.aufbereitung);

  // A new status document with the same makers keeps the pool's model.
  const LiveModelle alt = modelle(s.aufbereitung);
  s.schwarm_data = dok(R"({"phase": "b", "macher": [{"city": "m"}]})");
  s.aufbereitung = live_modelle_aufbereiten(s);
  EXPECT_NE(modelle(s.aufbereitung).schwarm, alt.schwarm);
  EXPECT_EQ(modelle(s.aufbereitung).autobahn, alt.autobahn);
  EXPECT_EQ(modelle(s.aufbereitung).belegschaft, alt.belegschaft);

  // Other makers make the pool's model anew.
  s.schwarm_data = dok(R"({"phase": "b", "macher": [{"city": "n"}]})");
  s.aufbereitung = live_modelle_aufbereiten(s);
  EXPECT_NE(modelle(s.aufbereitung).belegschaft, alt.belegschaft);
  // A document that is no object with members gets no model.
  s.ab_data = dok("[1]");
  const std::shared_ptr<Aufbereitung> ohne = live_modelle_aufbereiten(s);
  EXPECT_EQ(modelle(ohne).autobahn, nullptr);
}

// The snapshot may hold models of older documents (written by someone else
// than the poller, or the makers changed): the tick takes none of them.
TEST(LiveModelleTest, NurModelleDerGezeigtenDokumente) {
  PollSnapshot alt;
  alt.schwarm_data = dok(R"({"phase": "alt", "macher": [{"city": "m"}]})");
  alt.ab_data = dok(R"({"lauf": 1})");
  alt.bel_data = dok(R"({"live": 1})");
  PollSnapshot s = alt;
  s.aufbereitung = live_modelle_aufbereiten(alt);
  {
    const LiveModelle p = passende_modelle(s);
    EXPECT_TRUE(p.schwarm && p.autobahn && p.belegschaft);
  }
  s.schwarm_data = dok(R"({"phase": "neu", "macher": [{"city": "m"}]})");
  s.ab_data = dok(R"({"lauf": 2})");
  {
    const LiveModelle p = passende_modelle(s);
    EXPECT_FALSE(p.schwarm || p.autobahn);
    EXPECT_TRUE(p.belegschaft);  // the same makers list
  }
  s.schwarm_data = dok(R"({"phase": "neu", "macher": [{"city": "x"}]})");
  EXPECT_FALSE(passende_modelle(s).belegschaft);
  s.schwarm_data = nullptr;
  EXPECT_FALSE(passende_modelle(s).belegschaft);
}

}  // namespace
}  // namespace tandrel
