// The refresh tick's decisions, tick after tick, without a display.

#include "service/refresh_plan.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "text/ortszeit.hpp"

namespace tandrel::test {
namespace {

DokumentPtr dok(const char* json) { return dokument_vorbereiten(Json::parse(json)); }

class RefreshPlanTest : public ::testing::Test {
 protected:
  RefreshPlan tick() { return refresh_planen(s, sigs); }
  PollSnapshot s;
  Signaturen sigs;
};

TEST_F(RefreshPlanTest, OhneDatenWirdNichtsGezeichnet) {
  RefreshPlan p = tick();
  EXPECT_FALSE(p.offline_text);
  EXPECT_FALSE(p.schwarm || p.autobahn || p.belegschaft);
  EXPECT_EQ(sigs.at("err"), "n");
}

TEST_F(RefreshPlanTest, UnveraenderteDokumenteWerdenNichtNeuGezeichnet) {
  s.schwarm_data = dok(R"({"phase": "plan", "macher": [{"model": "a"}]})");
  s.ab_data = dok(R"({"lauf": 1})");
  s.bel_data = dok(R"({"modelle": []})");
  RefreshPlan erst = tick();
  EXPECT_TRUE(erst.schwarm && erst.autobahn && erst.belegschaft);
  EXPECT_EQ(erst.macher, Json::parse(R"([{"model": "a"}])"));

  // A new pass brings equal documents: nothing is drawn again.
  s.schwarm_data = dok(R"({"phase": "plan", "macher": [{"model": "a"}]})");
  s.ab_data = dok(R"({"lauf": 1})");
  s.bel_data = dok(R"({"modelle": []})");
  RefreshPlan zweit = tick();
  EXPECT_FALSE(zweit.schwarm || zweit.autobahn || zweit.belegschaft);
}

// The signature is built without the whole text; it must still be the digest of that text.
TEST(SignaturTest, IstDerDigestDerGanzenTextform) {
  Json viele = Json::array();
  for (int i = 0; i < 20000; ++i) viele.push_back({{"n", i}, {"t", "äö"}});
  const Json faelle[] = {
      Json::parse(R"({"phase": "p", "x": [1, 2.5, null, true]})"),
      Json(std::string(200000, 'x')),  // one write larger than any block
      viele,                           // many small writes across block ends
      Json("kaputt \xff\xfe"),         // invalid UTF-8, replaced in the text
  };
  for (const Json& wert : faelle) {
    const std::string text = wert.dump(-1, ' ', false, Json::error_handler_t::replace);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int laenge = 0;
    EVP_Digest(text.data(), text.size(), digest, &laenge, EVP_sha256(), nullptr);
    std::string hex;
    for (unsigned int i = 0; i < laenge; ++i) {
      hex += "0123456789abcdef"[digest[i] >> 4];
      hex += "0123456789abcdef"[digest[i] & 0xf];
    }
    EXPECT_EQ(signatur_von(wert), hex);
  }
}

TEST(SignaturTest, DieLeereListeStehtAusgeschriebenDa) { EXPECT_EQ(signatur_von(Json::array()), LEERE_LISTE_SIGNATUR); }

TEST_F(RefreshPlanTest, SignaturErkenntJedeAenderung) {
  struct Fall {
    const char* a;
    const char* b;
    bool gleich;
  };
  const Fall faelle[] = {
      {R"({"a": 1, "b": 2})", R"({"a": 1, "b": 2})", true},
      {R"({"a": 1, "b": 2})", R"({"b": 2, "a": 1})", false},  // member order counts
      {R"({"a": 1})", R"({"a": 1.0})", false},
      {R"({"a": [1, 2]})", R"({"a": [2, 1]})", false},
      {R"({"a": "x"})", R"({"a": "x "})", false},
      {R"({"a": null})", R"({"a": false})", false},
      {R"("")", R"(null)", false},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string(f.a) + " / " + f.b);
    EXPECT_EQ(signatur_von(Json::parse(f.a)) == signatur_von(Json::parse(f.b)), f.gleich);
  }
}

TEST_F(RefreshPlanTest, FehlerZeigtOfflineUndHaeltDieSchwarmansichtAn) {
  s.schwarm_data = dok(R"({"phase": "a"})");
  tick();
  s.err = "HTTP 500";
  s.schwarm_data = dok(R"({"phase": "b"})");
  s.bel_data = dok(R"({"x": 1})");
  RefreshPlan p = tick();
  EXPECT_EQ(p.offline_text, "offline — HTTP 500");
  EXPECT_FALSE(p.schwarm);
  EXPECT_TRUE(p.belegschaft);

  // The same error again does not rewrite the status line.
  EXPECT_FALSE(tick().offline_text);

  s.err = "Zeitüberschreitung";
  EXPECT_EQ(tick().offline_text, "offline — Zeitüberschreitung");
}

TEST_F(RefreshPlanTest, EndeDesFehlersZeichnetDenSchwarmSofortNeu) {
  s.schwarm_data = dok(R"({"phase": "a"})");
  tick();
  s.err = "HTTP 503";
  tick();
  s.err.reset();  // same document as before the error
  RefreshPlan p = tick();
  EXPECT_FALSE(p.offline_text);
  ASSERT_TRUE(p.schwarm);
  EXPECT_EQ(p.schwarm->wert["phase"], "a");
}

TEST_F(RefreshPlanTest, OhneSchwarmdokumentBleibtNachDemFehlerNichtsZuZeichnen) {
  s.err = "HTTP 503";
  tick();
  s.err.reset();
  s.schwarm_data = dok("{}");
  RefreshPlan p = tick();
  EXPECT_FALSE(p.schwarm);
  EXPECT_FALSE(p.offline_text);
  s.schwarm_data = dok(R"({"phase": "los"})");
  EXPECT_TRUE(tick().schwarm);
}

TEST_F(RefreshPlanTest, NurGeaenderteMacherZeichnenDieBelegschaftNeu) {
  s.schwarm_data = dok(R"({"phase": "a", "macher": [{"model": "m1"}]})");
  s.bel_data = dok(R"({"modelle": [1]})");
  tick();
  s.err = "HTTP 500";
  tick();
  s.schwarm_data = dok(R"({"phase": "a", "macher": [{"model": "m2"}]})");
  RefreshPlan p = tick();
  EXPECT_FALSE(p.schwarm);
  ASSERT_TRUE(p.belegschaft);
  EXPECT_EQ(p.macher, Json::parse(R"([{"model": "m2"}])"));
}

TEST_F(RefreshPlanTest, MacherlisteFaelltAufLeerZurueck) {
  const char* faelle[] = {R"({"phase": "a"})", R"({"macher": null})", R"({"macher": "kaputt"})", "{}", "[1, 2]"};
  for (const char* f : faelle) {
    SCOPED_TRACE(f);
    EXPECT_EQ(dok(f)->macher, Json::array());
  }
  s.bel_data = dok(R"({"modelle": [1]})");
  RefreshPlan p = tick();
  ASSERT_TRUE(p.belegschaft);
  EXPECT_EQ(p.macher, Json::array());
}

TEST_F(RefreshPlanTest, LeereOderFremdeDokumenteZaehlenAlsKeine) {
  for (const char* f : {"{}", "null", "[]", "[1]", "\"text\"", "0", "false"}) {
    SCOPED_TRACE(f);
    s.schwarm_data = dok(f);
    s.ab_data = dok(f);
    s.bel_data = dok(f);
    RefreshPlan p = tick();
    EXPECT_FALSE(p.schwarm || p.autobahn || p.belegschaft);
  }
}

}  // namespace
}  // namespace tandrel::test

namespace tandrel {
namespace {

// A document read from bytes is signed by its bytes: equal bytes sign alike,
// any other bytes differently, and the makers list keeps its own signature.
TEST(DokumentAusBytesTest, SignaturFolgtDenBytesUndDieMacherIhrerListe) {
  const std::string a = R"({"phase": "p", "macher": [{"model": "m"}]})";
  const std::string b = R"({"phase": "p",  "macher": [{"model": "m"}]})";
  const std::string c = R"({"phase": "q", "macher": [{"model": "m"}]})";
  const DokumentPtr da = dokument_vorbereiten(Json::parse(a), a);
  EXPECT_EQ(da->signatur, dokument_vorbereiten(Json::parse(a), a)->signatur);
  EXPECT_NE(da->signatur, dokument_vorbereiten(Json::parse(b), b)->signatur);
  EXPECT_NE(da->signatur, dokument_vorbereiten(Json::parse(c), c)->signatur);
  EXPECT_NE(da->signatur, dokument_vorbereiten(Json::parse(a))->signatur);
  const DokumentPtr wert = dokument_vorbereiten(Json::parse(a));
  EXPECT_TRUE(da->vorhanden);
  EXPECT_EQ(da->macher, wert->macher);
  EXPECT_EQ(da->macher_signatur, wert->macher_signatur);
  EXPECT_EQ(da->wert, wert->wert);

  // A plan sees a change only where the bytes changed.
  Signaturen sigs;
  PollSnapshot s;
  s.ab_data = da;
  EXPECT_TRUE(refresh_planen(s, sigs).autobahn);
  s.ab_data = dokument_vorbereiten(Json::parse(a), a);
  EXPECT_FALSE(refresh_planen(s, sigs).autobahn);
  s.ab_data = dokument_vorbereiten(Json::parse(c), c);
  EXPECT_TRUE(refresh_planen(s, sigs).autobahn);
}

}  // namespace
}  // namespace tandrel

namespace tandrel::test {
namespace {

TEST(StandHinweisTest, BannerTextMitUndOhneGutenDurchgang) {
  struct Fall {
    const char* err;
    const char* uhrzeit;
    const char* erwartet;
  };
  const Fall faelle[] = {
      {"HTTP 500", "12:03:04", "Keine aktuellen Daten: HTTP 500 — Stand 12:03:04"},
      {"HTTP 500", "", "Keine aktuellen Daten: HTTP 500"},
      {"Zertifikat nicht vertrauenswürdig", "00:00:00",
       "Keine aktuellen Daten: Zertifikat nicht vertrauenswürdig — Stand 00:00:00"},
  };
  for (const Fall& f : faelle) EXPECT_EQ(banner_text(f.err, f.uhrzeit), f.erwartet) << f.err;
}

class StandPlanTest : public RefreshPlanTest {};

// The hint comes with each change of the failure or of the last good pass,
// and only then; the time is the local time of that pass.
TEST_F(StandPlanTest, FolgtFehlerUndLetztemGutenDurchgang) {
  const std::time_t t = 1700000000;
  const std::string uhr = ortszeit_text(t, "%H:%M:%S");
  RefreshPlan p = tick();
  ASSERT_TRUE(p.stand);
  EXPECT_TRUE(p.stand->banner.empty());
  EXPECT_FALSE(p.stand->veraltet);

  s.err = "Verbindung abgebrochen";
  p = tick();
  ASSERT_TRUE(p.stand);
  EXPECT_EQ(p.stand->banner, "Keine aktuellen Daten: Verbindung abgebrochen");
  EXPECT_EQ(p.stand->stand, "");
  EXPECT_TRUE(p.stand->veraltet);
  EXPECT_FALSE(p.stand->schluessel_abgelehnt);
  EXPECT_FALSE(tick().stand);  // the same failure again says nothing new

  s.stand = t;  // a good pass came between two failing ticks
  p = tick();
  ASSERT_TRUE(p.stand);
  EXPECT_EQ(p.stand->banner, "Keine aktuellen Daten: Verbindung abgebrochen — Stand " + uhr);
  EXPECT_EQ(p.stand->stand, "Stand " + uhr);

  s.err = "Schlüssel falsch/fehlt";
  p = tick();
  ASSERT_TRUE(p.stand);
  EXPECT_TRUE(p.stand->schluessel_abgelehnt);
  // The sidebar keeps its short form.
  EXPECT_EQ(p.offline_text, "offline — Schlüssel falsch/fehlt");

  s.err.reset();
  s.stand = t + 2;
  p = tick();
  ASSERT_TRUE(p.stand);
  EXPECT_TRUE(p.stand->banner.empty() && p.stand->stand.empty());
  EXPECT_FALSE(p.stand->veraltet || p.stand->schluessel_abgelehnt);
  EXPECT_FALSE(tick().stand);
}

}  // namespace
}  // namespace tandrel::test
