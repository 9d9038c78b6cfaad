// The VERLAUF tab in the whole console: runs drawn by the refresh tick reach
// the history, the list shows them, the search finds words of maker texts,
// a selected run opens read-only and exports, a broken database is put
// aside with a notice, a history that cannot be read says why, and a run
// whose document was too large opens with the texts that were kept.

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <vector>

#include "history/verlauf_speicher.hpp"
#include "history/verlauf_takt.hpp"
#include "support/dateien.hpp"
#include "support/gui_fixture.hpp"
#include "tk/bausteine.hpp"
#include "views/verlauf_aufnahme.hpp"

namespace tandrel::test {
namespace {

namespace fs = std::filesystem;

Json lauf(std::int64_t nummer, const char* mission, const char* macher_text, const char* synthese) {
  return Json{{"lauf", nummer},
              {"status", "running"},
              {"mission", mission},
              {"strateg", "Plan für " + std::string(mission)},
              {"macher", Json::array({{{"city", "qwen"}, {"provider", "groq"}, {"status", "fertig"}, {"text", macher_text}},
                                      {{"city", "glm"}, {"provider", "nvidia"}, {"status", "fertig"}, {"text", "Zweiter"}}})},
              {"synthese", {{"city", "kimi"}, {"text", synthese}}},
              {"timing", {{"total_s", 12.5}}},
              {"log", Json::array({{{"ts", "08:00:01"}, {"text", "Lauf gestartet"}}})}};
}

class VerlaufTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    konfig.verlauf_datei = home.pfad() / "daten" / "verlauf.sqlite3";
  }
  VerlaufAnsicht& v() { return app->verlauf_ansicht(); }
  // Draws the document as the refresh tick does, which also records it.
  void zeige(const Json& d) {
    {
      std::lock_guard<std::mutex> sperre(app->zustand->lock);
      app->zustand->snapshot.schwarm_data = dokument_vorbereiten(d);
    }
    if (app->_after_id) tk->abbrechen(*app->_after_id);
    app->_refresh();
  }
  // Waits until the writer has stored all, then for a list drawn after for
  // the search text suche (a read begun before may still end first).
  void liste_abwarten(const std::function<void()>& ausloeser, const std::string& suche = "") {
    app->verlauf_schreiber()->abwarten();
    bool gezeichnet = false;
    v().nach_liste = [&](const std::string& gelesen) { gezeichnet = gezeichnet || gelesen == suche; };
    ausloeser();
    ASSERT_TRUE(warte_bis(*tk, [&] { return gezeichnet; }));
    v().nach_liste = nullptr;
  }
  void suchen(const std::string& text) {
    liste_abwarten([&] {
      rufe({v().suche, "delete", 0, "end"});
      rufe({v().suche, "insert", 0, text});
    }, text);
  }
  std::string liste() { return rufe({v().liste, "get", "1.0", "end-1c"}); }
  // The line of the list that holds text, empty without one.
  std::string zeile_mit(const std::string& text) {
    const std::string alles = liste();
    const std::size_t pos = alles.find(text);
    if (pos == std::string::npos) return {};
    const std::size_t anfang = alles.rfind('\n', pos) == std::string::npos ? 0 : alles.rfind('\n', pos) + 1;
    return alles.substr(anfang, alles.find('\n', pos) - anfang);
  }
  // Shows a new run and waits for the list that holds it.
  void neuer_lauf(std::int64_t nummer, const std::string& mission) {
    zeige(lauf(nummer, mission.c_str(), "x", ""));
    ASSERT_TRUE(warte_bis(*tk, [&] { return !zeile_mit(mission).empty(); })) << liste();
  }
  // The line of the list at y (pixels in the list).
  std::string zeile_bei(int y) {
    const std::string stelle = "@40," + std::to_string(y);
    return rufe({v().liste, "get", stelle + " linestart", stelle + " lineend"});
  }
  // Four runs 100 … 103, with the missions "Mission alt100" …, stored
  // before the console starts; the connection is closed when it returns,
  // unless offen keeps it.
  std::unique_ptr<VerlaufSpeicher> vier_laeufe(const fs::path& datei, bool offen = false) {
    return alte_laeufe(datei, 4, offen);
  }
  std::unique_ptr<VerlaufSpeicher> alte_laeufe(const fs::path& datei, int anzahl, bool offen = false) {
    VerlaufOeffnung o = VerlaufSpeicher::oeffnen(datei);
    EXPECT_TRUE(o.speicher) << o.fehler;
    if (!o.speicher) return nullptr;
    for (int n = 100; n < 100 + anzahl; ++n) {
      const std::string mission = "Mission alt" + std::to_string(n);
      EXPECT_EQ(o.speicher->speichern(verlauf_lauf(lauf(n, mission.c_str(), "Text", ""), "https://dienst", "s", n)), "");
    }
    if (!offen) o.speicher.reset();
    return std::move(o.speicher);
  }
};

TEST_F(VerlaufTest, VerlaufOhneBenutzbaresShmWirdGelesen) {
  // A cleanly closed file whose -shm cannot be used: the reader must neither
  // block on the FIFO nor take the file for an empty history.
  vier_laeufe(konfig.verlauf_datei);
  ASSERT_EQ(::mkfifo((konfig.verlauf_datei.string() + "-shm").c_str(), 0600), 0);
  starten();
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  for (const char* mission : {"Mission alt100", "Mission alt103"}) EXPECT_NE(liste().find(mission), std::string::npos) << liste();
  EXPECT_EQ(cget(v().stand, "-text").rfind("4 Läufe gespeichert · ", 0), 0u) << cget(v().stand, "-text");
  suchen("alt101");
  EXPECT_NE(liste().find("Lauf 101"), std::string::npos) << liste();
  EXPECT_EQ(liste().find("Lauf 100"), std::string::npos) << liste();
}

TEST_F(VerlaufTest, UnlesbarerVerlaufSagtWarumStattLeerZuSein) {
  // The log holds runs that only a -shm could make readable; without it the
  // file alone would show an older state.
  const fs::path quelle = home.pfad() / "quelle" / "verlauf.sqlite3";
  auto offen = vier_laeufe(quelle, true);
  ASSERT_TRUE(offen);
  ASSERT_GT(fs::file_size(quelle.string() + "-wal"), 0u);
  fs::create_directories(konfig.verlauf_datei.parent_path());
  for (const char* endung : {"", "-wal"}) fs::copy_file(quelle.string() + endung, konfig.verlauf_datei.string() + endung);
  ASSERT_EQ(::mkfifo((konfig.verlauf_datei.string() + "-shm").c_str(), 0600), 0);
  starten();
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  EXPECT_EQ(liste().rfind("Verlauf nicht lesbar: ", 0), 0u) << liste();
  EXPECT_EQ(cget(v().stand, "-text").find("0 Läufe"), std::string::npos) << cget(v().stand, "-text");
  suchen("alt101");
  EXPECT_EQ(liste().rfind("Verlauf nicht lesbar: ", 0), 0u) << liste();
}

TEST_F(VerlaufTest, LaufMitZuGrossemDokumentZeigtSeineTexte) {
  Json gross = lauf(7, "Riesiger Lauf", "Montag: Planung.", "Der Plan.\nURTEIL: GO");
  gross["anhang"] = std::string(VERLAUF_MAX_TEXT_BYTES + 1, 'x');
  starten();
  zeige(gross);
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  bool gezeigt = false;
  v().nach_detail = [&] { gezeigt = true; };
  v().auswaehlen(0);
  ASSERT_TRUE(warte_bis(*tk, [&] { return gezeigt; }));
  const std::string hinweis = cget(v().leer_hinweis, "-text");
  EXPECT_NE(hinweis.find("zu groß"), std::string::npos) << hinweis;
  EXPECT_EQ(rufe({"winfo", "ismapped", v().leer_hinweis}), "1");
  SchwarmAnsicht& d = v().detail();
  EXPECT_EQ(rufe({"winfo", "ismapped", d.mission}), "1");
  EXPECT_NE(cget(d.mission, "-text").find("Riesiger Lauf"), std::string::npos);
  EXPECT_NE(cget(d.strateg, "-text").find("Plan für Riesiger Lauf"), std::string::npos) << cget(d.strateg, "-text");
  EXPECT_NE(rufe({d.cards.at(0).txt, "get", "1.0", "end-1c"}).find("Montag: Planung."), std::string::npos);
  EXPECT_NE(cget(d.synth_head, "-text").find("URTEIL: GO"), std::string::npos) << cget(d.synth_head, "-text");
}

TEST_F(VerlaufTest, LaeufeKommenInDieListeUndDieSucheFindetMacherTexte) {
  starten();
  zeige(lauf(1, "Plane ein Straßenfest", "Die Bühne steht am Marktplatz.", "läuft"));
  zeige(lauf(1, "Plane ein Straßenfest", "Die Bühne steht am Marktplatz.", "Fertig.\nURTEIL: GO"));
  zeige(lauf(2, "Prüfe die Wärmepumpe", "Der Kältekreis braucht Wartung.", "URTEIL: NACHBESSERN"));
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  const std::string text = liste();
  EXPECT_LT(text.find("Lauf 2"), text.find("Lauf 1")) << "newest first: " << text;
  EXPECT_NE(text.find("Prüfe die Wärmepumpe"), std::string::npos);
  EXPECT_NE(text.find("NACHBESSERN"), std::string::npos);
  EXPECT_NE(text.find("12.5 s"), std::string::npos);
  EXPECT_EQ(cget(v().stand, "-text").rfind("2 Läufe gespeichert · ", 0), 0u) << cget(v().stand, "-text");

  suchen("bühne");
  EXPECT_EQ(liste().find("Lauf 2"), std::string::npos) << liste();
  EXPECT_NE(liste().find("Lauf 1"), std::string::npos);
  EXPECT_EQ(rufe({v().liste, "get", "treffer.first", "treffer.last"}), "Bühne");
  // The line under the list says how many runs matched.
  EXPECT_EQ(cget(v().stand, "-text").rfind("1 Treffer · 2 Läufe gespeichert · ", 0), 0u) << cget(v().stand, "-text");
  suchen("zweiter");
  EXPECT_EQ(cget(v().stand, "-text").rfind("2 Treffer · ", 0), 0u) << cget(v().stand, "-text");
  suchen("nirgends");
  EXPECT_EQ(cget(v().stand, "-text").rfind("0 Treffer · ", 0), 0u) << cget(v().stand, "-text");

  // Query syntax is searched for as text: these words occur in no run. Input
  // without any word searches for nothing and lists every run.
  for (const char* feindlich : {"NEAR(a b)", "a OR", "x:y", "\"Bühne", "Bühne)"}) {
    suchen(feindlich);
    const bool nichts = std::string(feindlich).find("Bühne") == std::string::npos;
    EXPECT_EQ(liste().find("Kein Lauf enthält") != std::string::npos, nichts) << feindlich << ": " << liste();
  }
  for (const char* ohne_wort : {"\"", "*", "(", "^"}) {
    suchen(ohne_wort);
    EXPECT_NE(liste().find("Lauf 2"), std::string::npos) << ohne_wort;
  }
  suchen("");
  rufe({"event", "generate", v().suche, "<Escape>"});
  EXPECT_NE(liste().find("Lauf 2"), std::string::npos);
  EXPECT_EQ(cget(v().stand, "-text").find("Treffer"), std::string::npos) << cget(v().stand, "-text");
}

// The service's current run says it is running; a run it left without a
// verdict, or the current one once it stops without one, says nothing.
TEST_F(VerlaufTest, LaufenderLaufSagtLaeuftEinVerlassenerNicht) {
  starten();
  zeige(lauf(1, "Fertiger Lauf", "x", "URTEIL: GO"));
  zeige(lauf(2, "Verlassener Lauf", "x", ""));
  zeige(lauf(3, "Laufender Lauf", "x", ""));
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  EXPECT_NE(zeile_mit("Laufender Lauf").find(" läuft "), std::string::npos) << liste();
  EXPECT_NE(zeile_mit("Verlassener Lauf").find(" — "), std::string::npos) << liste();
  EXPECT_NE(zeile_mit("Fertiger Lauf").find(" GO "), std::string::npos) << liste();
  EXPECT_EQ(rufe({v().liste, "get", "urteil_laeuft.first", "urteil_laeuft.last"}).rfind("läuft", 0), 0u);

  Json angehalten = lauf(3, "Laufender Lauf", "x", "");
  angehalten["status"] = "wartet";
  zeige(angehalten);
  ASSERT_TRUE(warte_bis(*tk, [&] { return zeile_mit("Laufender Lauf").find("läuft") == std::string::npos; }))
      << liste();
  EXPECT_NE(zeile_mit("Laufender Lauf").find(" — "), std::string::npos) << liste();
}

// A run that arrives leaves the rows where they are while the user looks at
// them, the pointer over the list or the list scrolled: the row under the
// pointer is the same run after. At the top with the pointer elsewhere the
// new run shows first.
TEST_F(VerlaufTest, NeuerLaufVerschiebtDieZeileUnterDemZeigerNicht) {
  alte_laeufe(konfig.verlauf_datei, 30);
  starten();
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  struct Fall {
    const char* wie;
    bool zeiger;
    int gescrollt;  // lines
    bool bleibt;
  };
  const Fall faelle[] = {
      {"pointer over the list at the top", true, 0, true},
      {"pointer over the scrolled list", true, 5, true},
      {"scrolled, pointer elsewhere", false, 5, true},
      {"scrolled by part of a line", false, -1, true},
      {"at the top, pointer elsewhere", false, 0, false},
  };
  std::int64_t nummer = 500;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.wie);
    rufe({v().liste, "yview", "moveto", 0});
    if (f.gescrollt > 0) rufe({v().liste, "yview", "scroll", f.gescrollt, "units"});
    if (f.gescrollt < 0) rufe({v().liste, "yview", "scroll", 29, "pixels"});
    const std::vector<std::string> zeile = tk->rufe_liste({v().liste, "dlineinfo", "@0,0 + 2 lines"});
    ASSERT_EQ(zeile.size(), 5u);
    const int y = tk::als_zahl(zeile[1]) + tk::als_zahl(zeile[3]) / 2;
    rufe({"event", "generate", v().liste, f.zeiger ? "<Enter>" : "<Leave>", "-x", 40, "-y", y});
    if (f.zeiger) rufe({"event", "generate", v().liste, "<Motion>", "-x", 40, "-y", y});
    const std::string vorher = zeile_bei(y);
    ASSERT_NE(vorher.find(" Macher "), std::string::npos) << vorher;
    const std::string mission = "Neuer Lauf " + std::to_string(nummer);
    neuer_lauf(nummer++, mission);
    if (f.bleibt) {
      EXPECT_EQ(zeile_bei(y), vorher) << liste();
    } else {
      EXPECT_NE(rufe({v().liste, "get", "1.0", "1.0 lineend"}).find(mission), std::string::npos) << liste();
    }
  }
}

TEST_F(VerlaufTest, AusgewaehlterLaufZeigtSichWieImSchwarmUndWirdExportiert) {
  starten();
  zeige(lauf(5, "Entwirf einen Wochenplan", "Montag: Planung.", "Der Plan.\nURTEIL: GO"));
  zeige(lauf(6, "Neuer Lauf", "", ""));
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  bool gezeigt = false;
  v().nach_detail = [&] { gezeigt = true; };
  v().auswaehlen(1);
  ASSERT_TRUE(warte_bis(*tk, [&] { return gezeigt; }));
  SchwarmAnsicht& d = v().detail();
  EXPECT_NE(cget(d.mission, "-text").find("Entwirf einen Wochenplan"), std::string::npos);
  EXPECT_EQ(cget(d.synth_head, "-text"), "★ DAS WERK  (kimi)   —  URTEIL: GO");
  EXPECT_EQ(rufe({d.cards.at(0).txt, "get", "1.0", "end-1c"}), "Montag: Planung.");
  EXPECT_EQ(rufe({"winfo", "ismapped", d.mission}), "1");

  const fs::path ziel = home.pfad() / "lauf5.json";
  d.speicherort = [&](const std::string&) -> std::optional<std::string> { return ziel.string(); };
  // A key goes to the focus window, which lags behind under load.
  taste(v().liste, "<Control-Key-s>");
  ASSERT_TRUE(arbeit_abwarten());
  ASSERT_TRUE(fs::exists(ziel));
  EXPECT_EQ(Json::parse(datei_inhalt(ziel))["lauf"], 5);

  // Up selects the row above: the newer run.
  gezeigt = false;
  taste(v().liste, "<Up>");
  ASSERT_TRUE(warte_bis(*tk, [&] { return gezeigt; }));
  EXPECT_NE(cget(d.mission, "-text").find("Neuer Lauf"), std::string::npos);
}

// The arrow keys move the selection a row at a time, in the search field as
// in the list, and stop at either end; without a selection Down takes the first row.
TEST_F(VerlaufTest, PfeiltastenWandernDurchDieListeUndHaltenAnDenEnden) {
  vier_laeufe(konfig.verlauf_datei);
  starten();
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  ASSERT_FALSE(v().ausgewaehlt());
  std::vector<std::int64_t> zeilen;  // the runs' ids in list order, as Down finds them
  for (int i = 0; i < 4; ++i) {
    taste(v().liste, "<Down>");
    ASSERT_TRUE(v().ausgewaehlt());
    zeilen.push_back(*v().ausgewaehlt());
  }
  EXPECT_EQ(std::set<std::int64_t>(zeilen.begin(), zeilen.end()).size(), 4u);
  struct Schritt {
    const char* wo;
    const char* taste;
    std::size_t zeile;
  };
  const std::vector<Schritt> schritte = {
      {"liste", "<Down>", 3}, {"liste", "<Up>", 2}, {"suche", "<Up>", 1},
      {"suche", "<Up>", 0},   {"liste", "<Up>", 0}, {"suche", "<Down>", 1},
  };
  for (const Schritt& s : schritte) {
    SCOPED_TRACE(std::string(s.wo) + " " + s.taste);
    taste(std::string(s.wo) == "liste" ? v().liste : v().suche, s.taste);
    EXPECT_EQ(v().ausgewaehlt(), zeilen.at(s.zeile));
  }
  ASSERT_TRUE(arbeit_abwarten());
}

// A number as long as a row shows it keeps a gap before the verdict.
TEST_F(VerlaufTest, LangeNummerLaesstPlatzVorDemUrteil) {
  starten();
  zeige(lauf(777777, "Kurz", "x", "URTEIL: GO"));
  zeige(lauf(123456789012, "Lang", "x", "URTEIL: GO"));
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  const std::string text = liste();
  EXPECT_NE(text.find("Lauf 777777  "), std::string::npos) << text;
  EXPECT_NE(text.find("Lauf 123456789012  GO"), std::string::npos) << text;
  // The verdicts stand in one column.
  const std::size_t kurz = text.find("GO", text.find("Lauf 777777")) - text.rfind('\n', text.find("Lauf 777777"));
  const std::size_t lang = text.find("GO", text.find("Lauf 1234")) - text.rfind('\n', text.find("Lauf 1234"));
  EXPECT_EQ(kurz, lang) << text;
}

// A live run's states reach the history at most once per interval, on the
// window's clock; a verdict, another status, the service naming no run and
// the console closing each write the newest state at once.
TEST_F(VerlaufTest, LaufenderLaufWirdJeTaktGeschriebenEntscheidungenSofort) {
  starten();
  tk->uhr_anhalten();
  const auto gespeichert = [&] {
    app->verlauf_schreiber()->abwarten();
    const auto zugriff = VerlaufSpeicher::oeffnen_lesend(konfig.verlauf_datei);
    std::string missionen;
    if (zugriff.speicher) {
      for (const VerlaufZeile& z : zugriff.speicher->neueste(10))
        missionen += (missionen.empty() ? "" : ", ") + z.mission;
    }
    return missionen;
  };
  const auto stand = [](std::int64_t nummer, const char* mission, const char* synthese, const char* status) {
    Json d = lauf(nummer, mission, "x", synthese);
    d["status"] = status;
    return d;
  };
  struct Schritt {
    const char* was;
    std::function<void()> tun;
    const char* gespeichert;  // the missions in the history, newest first
  };
  const Schritt schritte[] = {
      {"first state", [&] { zeige(stand(1, "a", "", "running")); }, "a"},
      {"a live state within the interval", [&] { zeige(stand(1, "b", "", "running")); }, "a"},
      {"the interval ends", [&] { tk->vorspulen(VERLAUF_TAKT); }, "b"},
      {"live again", [&] { zeige(stand(1, "c", "Teil", "running")); }, "b"},
      {"the verdict while running", [&] { zeige(stand(1, "d", "URTEIL: GO", "running")); }, "d"},
      {"after the verdict", [&] { zeige(stand(1, "e", "URTEIL: GO", "running")); }, "d"},
      {"another status", [&] { zeige(stand(1, "f", "URTEIL: GO", "done")); }, "f"},
      {"a new run", [&] { zeige(stand(2, "g", "", "running")); }, "g, f"},
      {"its next state", [&] { zeige(stand(2, "h", "", "running")); }, "g, f"},
      {"no run named",
       [&] {
         zeige(Json{{"status", "idle"}});
       },
       "h, f"},
      {"a third run", [&] { zeige(stand(3, "i", "", "running")); }, "i, h, f"},
      {"its next state", [&] { zeige(stand(3, "j", "", "running")); }, "i, h, f"},
      {"the console closes", [&] { app->verlauf_abschliessen(); }, "j, h, f"},
  };
  for (const Schritt& s : schritte) {
    SCOPED_TRACE(s.was);
    s.tun();
    EXPECT_EQ(gespeichert(), s.gespeichert);
  }
}

// More rows than fit: the list has a line for each and its scrollbar
// counts them all, but only the rows in view (and a view's height around
// them) are drawn; scrolling draws the others, and selecting, the arrow
// keys and a click work on every row as before.
TEST_F(VerlaufTest, NurSichtbareZeilenWerdenGezeichnetDerRestBeimScrollen) {
  alte_laeufe(konfig.verlauf_datei, 60);
  starten();
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  rufe({"update"});
  const auto zeile = [&](int n) {
    const std::string index = std::to_string(n) + ".0";
    return rufe({v().liste, "get", index, index + " lineend"});
  };
  // Newest first: line 1 holds run 159, line 60 run 100.
  EXPECT_EQ(rufe({v().liste, "index", "end-1c"}).substr(0, 3), "60.");
  EXPECT_NE(zeile(1).find("Mission alt159"), std::string::npos) << zeile(1);
  EXPECT_EQ(zeile(60), "") << "drawn though far out of view";
  EXPECT_LT(std::stod(tk->rufe_liste({v().liste, "yview"}).at(1)), 0.5);

  rufe({v().liste, "yview", "moveto", 1});
  ASSERT_TRUE(warte_bis(*tk, [&] { return zeile(60).find("Mission alt100") != std::string::npos; })) << liste();
  EXPECT_NE(zeile(55).find("Mission alt105"), std::string::npos) << zeile(55);

  // The arrow keys move past the rows drawn at first.
  v().auswaehlen(57);
  taste(v().liste, "<Down>");
  taste(v().liste, "<Down>");
  EXPECT_NE(rufe({v().liste, "get", "auswahl.first", "auswahl.last"}).find("Mission alt100"), std::string::npos);
  taste(v().liste, "<Up>");
  EXPECT_NE(rufe({v().liste, "get", "auswahl.first", "auswahl.last"}).find("Mission alt101"), std::string::npos);
  // A row in the middle, scrolled to, opens the run clicked.
  rufe({v().liste, "yview", "moveto", 0.5});
  rufe({"update"});
  const std::vector<std::string> linie = tk->rufe_liste({v().liste, "dlineinfo", "@0,0 + 2 lines"});
  ASSERT_EQ(linie.size(), 5u);
  const int y = tk::als_zahl(linie[1]) + tk::als_zahl(linie[3]) / 2;
  const std::string geklickt = zeile_bei(y);
  ASSERT_NE(geklickt.find("Mission alt"), std::string::npos) << geklickt;
  bool gezeigt = false;
  v().nach_detail = [&] { gezeigt = true; };
  ereignis(v().liste, {"<Button-1>", "-x", 40, "-y", y});
  ASSERT_TRUE(warte_bis(*tk, [&] { return gezeigt; }));
  const std::string mission = geklickt.substr(geklickt.find("Mission alt"));
  EXPECT_NE(cget(v().detail().mission, "-text").find(mission), std::string::npos)
      << mission << " / " << cget(v().detail().mission, "-text");

  // A search's rows take two lines each; all are counted, not only those drawn.
  suchen("mission");
  EXPECT_EQ(cget(v().stand, "-text").rfind("60 Treffer · ", 0), 0u) << cget(v().stand, "-text");
  EXPECT_EQ(rufe({v().liste, "index", "end-1c"}).substr(0, 4), "120.");
  EXPECT_EQ(zeile(119), "");
}

TEST_F(VerlaufTest, KaputteDateiWirdBeiseitegelegtUndDerVerlaufGehtWeiter) {
  fs::create_directories(konfig.verlauf_datei.parent_path());
  datei_schreiben(konfig.verlauf_datei, std::string(4096, 'x'));
  starten();
  ASSERT_TRUE(warte_bis(*tk, [&] { return !cget(v().hinweis, "-text").empty(); }));
  EXPECT_EQ(cget(v().hinweis, "-text").rfind("Verlauf beschädigt: beiseitegelegt als verlauf.sqlite3.kaputt-", 0), 0u)
      << cget(v().hinweis, "-text");
  zeige(lauf(1, "Nach dem Schaden", "x", ""));
  liste_abwarten([&] { app->_tab_wechsel("VERLAUF"); });
  EXPECT_NE(liste().find("Nach dem Schaden"), std::string::npos);
}

}  // namespace
}  // namespace tandrel::test
