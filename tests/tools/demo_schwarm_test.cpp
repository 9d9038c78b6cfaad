// The demo service's simulated swarm on a clock the test moves, its pool at
// several sizes, and the pieces around the server: the command line, the
// certificates and dienst.json.

#include "schwarm.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <set>
#include <map>

#include "dienst_datei.hpp"
#include "files/datei_zugriff.hpp"
#include "optionen.hpp"
#include "stoerungen.hpp"
#include "support/temp_home.hpp"
#include "views/autobahn_modell.hpp"
#include "views/belegschaft_modell.hpp"
#include "views/schwarm_modell.hpp"
#include "zertifikate.hpp"

namespace tandrel::demo {
namespace {

using namespace std::chrono_literals;
using test::TempHome;

// A value that is not a string, such as null, counts as empty text, so a section that has no text
// yet can be compared like the others.
std::string text_von(const Json& wert) { return wert.is_string() ? wert.get<std::string>() : std::string(); }

// Searching backwards from position 0 can match only at the very start, so this tests a prefix
// without scanning the text. An empty start matches every text, which lets the first look pass.
bool beginnt_mit(const std::string& text, const std::string& anfang) { return text.rfind(anfang, 0) == 0; }

// One look at the swarm after a step of the clock.
struct Blick {
  // Both documents are taken with no clock step between them, so the phase in one can be held
  // against the turns in the other.
  Json status;
  Json autobahn;
};

// Records run 1 completely before checking it, since the expected order of phases and the final
// state can only be judged over the whole series.
TEST(DemoSchwarmTest, EinLaufGehtDurchSeinePhasenUndSeineTexteWachsenWortFuerWort) {
  Schwarm schwarm(40, 3);
  std::vector<Blick> blicke;
  // 2000 steps of 100 ms are 200 s of simulated time. The bound turns a run that never ends into a
  // failed assertion, and the check before each recording keeps looks at run 2 out of the series.
  for (int i = 0; i < 2000 && schwarm.status_dokument()["lauf"] == 1; ++i) {
    blicke.push_back({schwarm.status_dokument(), schwarm.autobahn_dokument()});
    schwarm.vorruecken(100ms);
  }
  ASSERT_EQ(schwarm.status_dokument()["lauf"], 2) << "a run ends within the steps";
  ASSERT_EQ(schwarm.status_dokument()["phase"], "strateg");

  std::vector<std::string> phasen;
  for (const Blick& b : blicke) {
    // Equal neighbours collapse into one entry, so the list holds the changes of phase. A phase
    // entered a second time would show up again and fail the comparison.
    if (phasen.empty() || phasen.back() != b.status["phase"]) phasen.push_back(b.status["phase"]);
  }
  EXPECT_EQ(phasen, (std::vector<std::string>{"strateg", "macher", "synthese", "pause"}));

  // The number of makers may differ between runs, so it is read from the first look. It sizes the
  // vectors below and must stay the same in every later look.
  const std::size_t macher = blicke.front().status["macher"].size();
  ASSERT_GE(macher, 3u);
  ASSERT_LE(macher, 6u);
  // A duration appears once the phase it measures is over, and the total only in the pause. Whole
  // sets are compared, so a key that comes too early fails just like a missing one.
  const std::map<std::string, std::set<std::string>> timing_je_phase = {
      {"strateg", {}},
      {"macher", {"strateg_s"}},
      {"synthese", {"strateg_s", "macher_parallel_s"}},
      {"pause", {"strateg_s", "macher_parallel_s", "synthese_s", "total_s"}},
  };
  // With 4 makers the phases expect 2, 6, 7 and 7 turns: one more for each maker, one for the
  // synthesis, none for the pause.
  const std::map<std::string, std::size_t> turns_je_phase = {
      {"strateg", 2}, {"macher", 2 + macher}, {"synthese", 3 + macher}, {"pause", 3 + macher}};

  // Each text only ever grows by whole words: every view holds the last one as its start.
  std::string strateg, synthese;
  std::vector<std::string> texte(macher);
  std::vector<std::vector<std::string>> stati(macher);
  std::set<std::size_t> strateg_laengen;
  std::size_t log_laenge = 0;
  for (const Blick& b : blicke) {
    const Json& d = b.status;
    const std::string phase = d["phase"];
    SCOPED_TRACE(phase);
    EXPECT_EQ(d["status"], phase == "pause" ? "wartet" : "running");

    const std::string s = text_von(d["strateg"]["text"]);
    EXPECT_TRUE(beginnt_mit(s, strateg)) << s;
    strateg = s;
    if (phase == "strateg") strateg_laengen.insert(s.size());
    const std::string y = text_von(d["synthese"]["text"]);
    EXPECT_TRUE(beginnt_mit(y, synthese)) << y;
    // Comparing two truth values checks both directions: no synthesis text before its phase, and
    // some text already at the first look within it.
    EXPECT_EQ(y.empty(), phase == "strateg" || phase == "macher");
    synthese = y;

    // Fatal, because the loop below indexes the vectors sized from the first look.
    ASSERT_EQ(d["macher"].size(), macher);
    for (std::size_t i = 0; i < macher; ++i) {
      const std::string t = text_von(d["macher"][i]["text"]);
      EXPECT_TRUE(beginnt_mit(t, texte[i])) << t;
      texte[i] = t;
      const std::string st = d["macher"][i]["status"];
      // Only changes are kept, as with the phases. The check after the loop wants all three
      // states, so each must last long enough to be seen at 100 ms steps.
      if (stati[i].empty() || stati[i].back() != st) stati[i].push_back(st);
    }

    std::set<std::string> timing;
    for (const auto& [name, wert] : d["timing"].items()) timing.insert(name);
    EXPECT_EQ(timing, timing_je_phase.at(phase));
    EXPECT_EQ(b.autobahn["turns"].size(), turns_je_phase.at(phase));

    EXPECT_GE(d["log"].size(), log_laenge);
    log_laenge = d["log"].size();
  }
  EXPECT_GE(strateg_laengen.size(), 4u) << "the strategist's text appears in steps";
  for (std::size_t i = 0; i < macher; ++i) {
    EXPECT_EQ(stati[i], (std::vector<std::string>{"wartet", "arbeitet", "fertig"})) << "maker " << i;
    EXPECT_FALSE(texte[i].empty());
  }

  // The last look before run 2 lies in the pause, where the texts are finished and all four
  // durations are present.
  const Json& ende = blicke.back().status;
  const SchwarmModell m = schwarm_modell(ende);
  ASSERT_TRUE(m.urteil.has_value());
  // The synthesis ends with its verdict line, which the console finds.
  const std::string urteil_zeile = "\nURTEIL: " + *m.urteil;
  // Checked first because the sizes are unsigned: with a shorter text the subtraction below would
  // wrap around and substr would throw.
  ASSERT_GE(synthese.size(), urteil_zeile.size());
  EXPECT_EQ(synthese.substr(synthese.size() - urteil_zeile.size()), urteil_zeile);
  ASSERT_TRUE(m.timing.has_value());
  EXPECT_EQ(m.timing->find('?'), std::string::npos) << *m.timing;
  const Json& t = ende["timing"];
  // The total is the sum rounded to one decimal. For 2.1, 3.4 and 1.2 the sum is about 6.7, times
  // ten rounds to 67, and a tenth of that is 6.7 without the error of the additions.
  EXPECT_DOUBLE_EQ(t["total_s"].get<double>(),
                   std::round((t["strateg_s"].get<double>() + t["macher_parallel_s"].get<double>() +
                               t["synthese_s"].get<double>()) *
                              10) /
                       10);

  const AutobahnModell a = autobahn_modell(blicke.back().autobahn);
  EXPECT_EQ(a.arbeit_text, "▶ Pause bis Lauf 2");
  for (std::size_t i = 0; i < a.stuecke.size(); i += 4) EXPECT_NE(a.stuecke[i].tag, "body") << a.stuecke[i].text;
}

TEST(DemoSchwarmTest, DasLiveLogBleibtBegrenzt) {
  Schwarm schwarm(40, 5);
  // One single step of 2400 s has to play through all the runs in between. Passing run 50 means at
  // least 50 finished runs, so 48 s or less for each on average.
  schwarm.vorruecken(std::chrono::minutes(40));
  const Json d = schwarm.status_dokument();
  EXPECT_GT(d["lauf"].get<int>(), 50);
  // Equality, not an upper bound: after so many runs the log must be full as well as capped.
  EXPECT_EQ(d["log"].size(), LOG_EINTRAEGE);
}

TEST(DemoSchwarmTest, DerPoolHatDieVerlangteGroesseUndZeigtDieMacherImEinsatz) {
  for (const std::size_t anzahl : {std::size_t{1}, std::size_t{40}, std::size_t{2000}}) {
    SCOPED_TRACE(anzahl);
    Schwarm schwarm(anzahl, 9);
    schwarm.vorruecken(7s);
    const auto pool = json_lesen(schwarm.belegschaft_text());
    ASSERT_TRUE(pool.has_value());
    const Json& modelle = (*pool)["belegschaft"];
    ASSERT_EQ(modelle.size(), anzahl);

    // Every name lies in exactly one id, so the console marks no model that is not in use.
    std::set<std::string> ids;
    // The line break after each id keeps a name from matching across the end of one id and the
    // start of the next.
    std::string alle_ids;
    for (const Json& m : modelle) {
      ids.insert(m["id"].get<std::string>());
      alle_ids += m["id"].get<std::string>() + "\n";
    }
    EXPECT_EQ(ids.size(), anzahl);
    for (const std::string& id : ids) {
      // The name is what follows the last slash. Without a slash rfind gives npos, adding 1 wraps
      // to 0, and the whole id is the name.
      const std::string name = id.substr(id.rfind('/') + 1);
      const std::size_t erste = alle_ids.find(name);
      ASSERT_NE(erste, std::string::npos);
      // A second hit would mean that one name is part of another, as "m1" is of "m10".
      EXPECT_EQ(alle_ids.find(name, erste + 1), std::string::npos) << name;
    }

    const Json status = schwarm.status_dokument();
    const BelegschaftModell b = belegschaft_modell(*pool, status["macher"]);
    std::size_t zellen = 0, in_einsatz = 0;
    for (const PoolSektion& s : b.sektionen) {
      zellen += s.zellen.size();
      for (const PoolZelle& z : s.zellen) in_einsatz += z.in_einsatz ? 1 : 0;
    }
    EXPECT_EQ(std::to_string(zellen), b.zaehler[1].wert) << "IM POOL counts the live models shown";
    // A pool of one model cannot hold the three to six makers of a run, so these checks apply only
    // to the larger pools.
    if (anzahl >= 40) {
      EXPECT_EQ(in_einsatz, status["macher"].size());
      // Four fifths in whole numbers: 32 of 40 models, 1600 of 2000.
      EXPECT_GE(zellen * 10, anzahl * 8) << "most of the pool is live";
    }
  }
}

TEST(DemoSchwarmTest, LatenzenUndLiveFlagsAendernSichLangsam) {
  Schwarm schwarm(40, 21);
  const Json vorher = *json_lesen(schwarm.belegschaft_text());
  schwarm.vorruecken(1s);
  // The parsed copy is written out again for the comparison, so the service's text must also match
  // json_schreiben byte for byte.
  EXPECT_EQ(schwarm.belegschaft_text(), json_schreiben(vorher)) << "nothing changes within a second";
  schwarm.vorruecken(std::chrono::minutes(2));
  const Json nachher = *json_lesen(schwarm.belegschaft_text());
  std::size_t latenzen = 0, flags = 0;
  // Models are compared by position, so the pool must keep its order while the clock moves.
  for (std::size_t i = 0; i < 40; ++i) {
    latenzen += vorher["belegschaft"][i]["latenz_s"] != nachher["belegschaft"][i]["latenz_s"] ? 1 : 0;
    flags += vorher["belegschaft"][i]["live"] != nachher["belegschaft"][i]["live"] ? 1 : 0;
  }
  EXPECT_GT(latenzen, 0u);
  EXPECT_GT(flags, 0u);
  // Two minutes at one change every ten seconds give 12. A flag that flips and returns is not
  // counted, so the number can be lower.
  EXPECT_LE(flags, 12u) << "slowly: one change every ten seconds";
  EXPECT_GE(nachher["live"].get<int>(), 32);
}

TEST(DemoSchwarmTest, KaputtesUtf8LandetInDerErstenTextstelle) {
  const std::string k = KAPUTTES_UTF8;
  // The bytes go right behind the opening quote of the first string value, passing over keys and
  // numbers. Without a string value they go into the first key, and without any string before the
  // whole text.
  const std::pair<std::string, std::string> faelle[] = {
      {R"({"phase": "macher", "lauf": 1})", R"({"phase": ")" + k + R"(macher", "lauf": 1})"},
      {R"({"lauf": 1, "text": "a: \"b\""})", R"({"lauf": 1, "text": ")" + k + R"(a: \"b\""})"},
      {R"({"position": 1})", R"({")" + k + R"(position": 1})"},
      {"[]", k + "[]"},
  };
  for (const auto& [vorher, nachher] : faelle) {
    EXPECT_EQ(utf8_brechen(vorher), nachher);
    EXPECT_FALSE(json_lesen(utf8_brechen(vorher)).has_value());
  }
}

TEST(DemoOptionenTest, DieKommandozeile) {
  // "/a=b=404" must split at its last equals sign, into the path "/a=b" and the code 404. Repeated
  // --status and --abbruch options add up instead of replacing each other.
  const auto gelesen = optionen_lesen({"--daten", "/tmp/d", "--port", "8443", "--token", "t", "--pool", "2000",
                                       "--neue-version", "--exe-datei", "/bin/true", "--langsam", "250", "--status",
                                       "/tandrel-api/status=503", "--status", "/a=b=404", "--stockt", "/s",
                                       "--kaputtes-utf8", "/k", "--abbruch", "/a1", "--abbruch", "/a2"});
  // The message is built only when the assertion fails, so std::get reaches for the error text
  // only when there is no configuration.
  ASSERT_TRUE(std::holds_alternative<Konfiguration>(gelesen)) << std::get<std::string>(gelesen);
  const Konfiguration& k = std::get<Konfiguration>(gelesen);
  EXPECT_EQ(k.daten, "/tmp/d");
  EXPECT_EQ(k.port, 8443);
  EXPECT_EQ(k.token, "t");
  EXPECT_EQ(k.pool, 2000u);
  EXPECT_TRUE(k.neue_version);
  EXPECT_EQ(k.exe_datei, std::filesystem::path("/bin/true"));
  EXPECT_EQ(k.langsam, 250ms);
  EXPECT_EQ(k.status, (std::map<std::string, int>{{"/tandrel-api/status", 503}, {"/a=b", 404}}));
  EXPECT_EQ(k.stockt, std::set<std::string>{"/s"});
  EXPECT_EQ(k.kaputtes_utf8, std::set<std::string>{"/k"});
  EXPECT_EQ(k.abbruch, (std::set<std::string>{"/a1", "/a2"}));

  const auto falsch_angeboten = optionen_lesen({"--daten", "d", "--falsche-pruefsumme"});
  ASSERT_TRUE(std::holds_alternative<Konfiguration>(falsch_angeboten));
  EXPECT_TRUE(std::get<Konfiguration>(falsch_angeboten).falsche_pruefsumme);

  // Only --daten is required. The token is empty by default, yet an empty --token given explicitly
  // is refused below.
  const auto standard = optionen_lesen({"--daten", "d"});
  ASSERT_TRUE(std::holds_alternative<Konfiguration>(standard));
  const Konfiguration& s = std::get<Konfiguration>(standard);
  EXPECT_EQ(s.port, 0);
  EXPECT_TRUE(s.token.empty());
  EXPECT_EQ(s.pool, POOL_STANDARD);
  EXPECT_FALSE(s.neue_version);
  EXPECT_FALSE(s.falsche_pruefsumme);
  EXPECT_FALSE(s.exe_datei.has_value());
  EXPECT_EQ(s.langsam, 0ms);
  EXPECT_TRUE(s.status.empty() && s.stockt.empty() && s.kaputtes_utf8.empty() && s.abbruch.empty());

  // The numbers lie just outside the accepted ranges, such as port 65536, pool 0 and 20001, or
  // status 199 and 600. "80x" shows that the whole argument must be a number, and paths must start
  // with a slash.
  const std::vector<std::vector<std::string>> falsch = {
      {},
      {"--port", "1"},
      {"--daten"},
      {"--daten", ""},
      {"--daten", "d", "--port", "65536"},
      {"--daten", "d", "--port", "-1"},
      {"--daten", "d", "--port", "80x"},
      {"--daten", "d", "--pool", "0"},
      {"--daten", "d", "--pool", "20001"},
      {"--daten", "d", "--langsam", "600001"},
      {"--daten", "d", "--token", ""},
      {"--daten", "d", "--status", "/x=199"},
      {"--daten", "d", "--status", "/x=600"},
      {"--daten", "d", "--status", "x=500"},
      {"--daten", "d", "--status", "/x"},
      {"--daten", "d", "--stockt", "status"},
      {"--daten", "d", "--abbruch", ""},
      {"--daten", "d", "--farbe", "rot"},
      {"--daten", "d", "extra"},
  };
  for (const auto& argumente : falsch) {
    std::string zeile;
    for (const auto& a : argumente) zeile += a + " ";
    const auto r = optionen_lesen(argumente);
    ASSERT_TRUE(std::holds_alternative<std::string>(r)) << zeile;
    EXPECT_FALSE(std::get<std::string>(r).empty()) << zeile;
  }
}

std::string lies(const std::filesystem::path& p) { return datei_lesen_begrenzt(p, 1 << 20).value_or("<fehlt>"); }

// Keeps the read, write and execute bits of owner, group and others and drops set-uid, set-gid and
// sticky, so an exact comparison also catches a right too many.
std::filesystem::perms rechte(const std::filesystem::path& p) {
  return std::filesystem::status(p).permissions() & std::filesystem::perms::all;
}

TEST(DemoZertifikateTest, WerdenErzeugtWiederverwendetUndRechtzeitigErneuert) {
  using std::filesystem::perms;
  TempHome home;
  // The test does not create this folder, so providing the certificates has to.
  const std::filesystem::path ordner = home.pfad() / "daten";
  const ZertifikatsPfade p = zertifikate_bereitstellen(ordner);
  EXPECT_EQ(rechte(p.ca_key), perms::owner_read | perms::owner_write);
  EXPECT_EQ(rechte(p.server_key), perms::owner_read | perms::owner_write);
  EXPECT_TRUE(zertifikate_brauchbar(ordner, ZERTIFIKAT_RESTLAUFZEIT));

  const std::string server = lies(p.server_pem), ca = lies(p.ca_pem);
  zertifikate_bereitstellen(ordner);
  EXPECT_EQ(lies(p.server_pem), server) << "still valid: reused";
  EXPECT_EQ(lies(p.ca_pem), ca);

  // Less than a day left: replaced.
  zertifikate_erzeugen(ordner, std::chrono::hours(12));
  const std::string kurz = lies(p.server_pem);
  EXPECT_FALSE(zertifikate_brauchbar(ordner, ZERTIFIKAT_RESTLAUFZEIT));
  zertifikate_bereitstellen(ordner);
  EXPECT_NE(lies(p.server_pem), kurz);
  EXPECT_TRUE(zertifikate_brauchbar(ordner, ZERTIFIKAT_RESTLAUFZEIT));

  // Files that do not belong together, or do not parse, are replaced as well.
  const std::filesystem::path fremd = home.pfad() / "fremd";
  zertifikate_erzeugen(fremd, ZERTIFIKAT_GUELTIGKEIT);
  // Only the certificate is swapped at first, so it no longer fits the key beside it. Once the key
  // follows, the pair fits again and only the authority is wrong.
  std::filesystem::copy_file(zertifikat_pfade(fremd).server_pem, p.server_pem,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_FALSE(zertifikate_brauchbar(ordner, ZERTIFIKAT_RESTLAUFZEIT));
  std::filesystem::copy_file(zertifikat_pfade(fremd).server_key, p.server_key,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_FALSE(zertifikate_brauchbar(ordner, ZERTIFIKAT_RESTLAUFZEIT)) << "signed by another authority";
  // The temporary stream truncates the file and closes it at the end of the statement, so the next
  // line already reads the broken content.
  std::ofstream(p.ca_pem) << "kaputt";
  EXPECT_FALSE(zertifikate_brauchbar(ordner, ZERTIFIKAT_RESTLAUFZEIT));
  zertifikate_bereitstellen(ordner);
  EXPECT_TRUE(zertifikate_brauchbar(ordner, ZERTIFIKAT_RESTLAUFZEIT));
}

TEST(DemoDienstDateiTest, NenntPortTokenZertifikatUndProzess) {
  using std::filesystem::perms;
  TempHome home;
  // Only the folder is made canonical, because canonical fails on a path that does not exist and
  // ca.pem is never created here.
  const std::filesystem::path ca = std::filesystem::canonical(home.pfad()) / "ca.pem";
  ASSERT_TRUE(dienst_datei_schreiben(home.pfad(), 4711, "tök", ca, 99));
  const std::filesystem::path datei = dienst_datei_pfad(home.pfad());
  // In the raw string the escape for "ö" stays as six plain characters, so the file must be pure
  // ASCII here. The line break comes from the ordinary literal joined to it.
  EXPECT_EQ(lies(datei), R"({"port": 4711, "token": "t\u00f6k", "ca": ")" + ca.string() + R"(", "pid": 99})" "\n");
  EXPECT_EQ(rechte(datei), perms::owner_read | perms::owner_write);

  // Removal goes by the process number recorded in the file, so a service that ends late leaves
  // its successor's file alone.
  dienst_datei_entfernen(home.pfad(), 98);
  EXPECT_TRUE(std::filesystem::exists(datei)) << "another process's file stays";
  dienst_datei_entfernen(home.pfad(), 99);
  EXPECT_FALSE(std::filesystem::exists(datei));

  const std::string a = zufallstoken(), b = zufallstoken();
  EXPECT_EQ(a.size(), 32u);
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace tandrel::demo
