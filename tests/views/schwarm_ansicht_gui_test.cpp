// The swarm view on real widgets: cards, kept selections, the log's scroll
// position, verbatim texts and the copy button.

#include "support/gui_fixture.hpp"

namespace tandrel::test {
namespace {

class SchwarmAnsichtTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    starten();
  }
  SchwarmAnsicht& v() { return app->schwarm_ansicht(); }
  void zeige(const Json& d) {
    app->_update_schwarm(d);
    tk->rufe({"update", "idletasks"});
  }
  static Json macher(int n, const std::string& text = "t") {
    Json liste = Json::array();
    for (int i = 0; i < n; ++i) liste.push_back({{"city", "m" + std::to_string(i)}, {"status", "ok"}, {"text", text}});
    return liste;
  }
  std::string inhalt(const std::string& text_widget) { return rufe({text_widget, "get", "1.0", "end-1c"}); }
};

TEST_F(SchwarmAnsichtTest, VorDerErstenAktualisierung) {
  EXPECT_EQ(cget(v().synth_head, "-text"), "★ DAS WERK");
  EXPECT_TRUE(v().cards.empty());
  EXPECT_EQ(cget(v().synth, "-state"), "disabled");
  EXPECT_EQ(cget(app->fenster().status, "-text"), STATUS_SCHLUESSEL_FEHLT);
}

TEST_F(SchwarmAnsichtTest, MinimalesDokumentFuelltAlleWidgets) {
  zeige(Json{{"phase", "plan"}, {"lauf", 2}, {"status", "running"}, {"queue_offen", 3}});
  EXPECT_EQ(cget(app->fenster().status, "-text"), "● plan · Lauf 2 · 3 in Queue");
  EXPECT_EQ(cget(app->fenster().status, "-foreground"), SIGNAL);
  EXPECT_EQ(cget(v().mission, "-text"), "MISSION:  ");
  EXPECT_EQ(cget(v().strateg, "-text"), "STRATEG (—):  wartet…");
  ASSERT_EQ(v().cards.size(), 1u);
  EXPECT_EQ(cget(v().cards[0].city, "-text"), "—  ·  —");
  EXPECT_EQ(inhalt(v().synth), "(wartet auf die Macher…)");
  EXPECT_EQ(cget(v().synth, "-state"), "disabled");
  EXPECT_EQ(inhalt(v().log), "");
}

TEST_F(SchwarmAnsichtTest, KartenNurBeiNeuerAnzahlNeuGebaut) {
  zeige(Json{{"macher", macher(3)}});
  ASSERT_EQ(v().cards.size(), 3u);
  const std::vector<Karte> vorher = v().cards;
  EXPECT_EQ(cget(vorher[2].col, "-highlightbackground"), "#5eead4");

  zeige(Json{{"macher", macher(3, "neu")}});
  ASSERT_EQ(v().cards.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(v().cards[i].col, vorher[i].col);
  EXPECT_EQ(inhalt(v().cards[1].txt), "neu");

  zeige(Json{{"macher", macher(2)}});
  ASSERT_EQ(v().cards.size(), 2u);
  for (const Karte& alt : vorher) EXPECT_FALSE(tk->existiert(alt.col));
  EXPECT_EQ(cget(v().cards[0].col, "-highlightbackground"), "#f4b03c");
  EXPECT_EQ(cget(v().cards[1].col, "-highlightbackground"), "#c8ff3c");
  // The third column no longer takes space.
  EXPECT_EQ(rufe({"grid", "columnconfigure", v().grid, 2, "-weight"}), "0");
  EXPECT_EQ(rufe({"grid", "columnconfigure", v().grid, 2, "-uniform"}), "");
  EXPECT_EQ(rufe({"grid", "columnconfigure", v().grid, 1, "-uniform"}), "m");
  EXPECT_EQ(rufe({"grid", "size", v().grid}), "2 1");
}

TEST_F(SchwarmAnsichtTest, UnveraenderterTextBehaeltDieAuswahl) {
  Json log = Json::array();
  for (int i = 0; i < 200; ++i) log.push_back({{"ts", std::to_string(i)}, {"text", "Zeile"}});
  Json d = {{"macher", macher(2, "gleich bleibender Text")}, {"log", log}};
  zeige(d);
  rufe({v().cards[0].txt, "tag", "add", "sel", "1.0", "1.5"});
  rufe({v().log, "yview", "moveto", 0});

  d["macher"][0]["status"] = "fertig";
  zeige(d);
  EXPECT_EQ(cget(v().cards[0].city, "-text"), "m0  ·  fertig");
  EXPECT_EQ(rufe({v().cards[0].txt, "tag", "ranges", "sel"}), "1.0 1.5");
  // The log is scrolled to its end at every update, also when its text stayed.
  tk->rufe({"update"});
  EXPECT_EQ(tk->rufe_liste({v().log, "yview"}).at(1), "1.0");
}

// A running log gains lines at its end and, past its cap, loses its oldest
// ones; the result grows at its end. What the user selected stays selected,
// so it can be copied from a log that keeps running.
TEST_F(SchwarmAnsichtTest, AuswahlUeberstehtAngehaengteZeilen) {
  const auto log_bis = [](std::size_t von, std::size_t bis) {
    Json log = Json::array();
    for (std::size_t i = von; i < bis; ++i)
      log.push_back({{"ts", std::to_string(i)}, {"text", "Zeile 🙂 " + std::to_string(i)}});
    return log;
  };
  const std::size_t cap = LOG_ZEILEN_HOECHSTENS;
  struct Fall {
    const char* name;
    std::size_t vorher, nachher;  // log entries before and after the update
  };
  for (const Fall& f : {Fall{"angehaengt", 40, 45}, Fall{"ueber das Maximum", cap, cap + 3}}) {
    SCOPED_TRACE(f.name);
    Json d = {{"synthese", {{"text", "Erster Absatz 🙂 des Werks"}}}, {"log", log_bis(0, f.vorher)}};
    zeige(d);
    // From the middle of one line into the next, as a drag with the mouse selects.
    // One widget at a time: a selection made in one takes it from the other.
    rufe({v().log, "tag", "add", "sel", "20.3", "21.6"});
    const std::string gewaehlt = rufe({v().log, "get", "sel.first", "sel.last"});
    d["log"] = log_bis(0, f.nachher);
    zeige(d);
    ASSERT_EQ(inhalt(v().log).substr(inhalt(v().log).rfind('\n') + 1),
              "[" + std::to_string(f.nachher - 1) + "] Zeile 🙂 " + std::to_string(f.nachher - 1));
    ASSERT_EQ(tk->rufe_liste({v().log, "tag", "ranges", "sel"}).size(), 2u);
    EXPECT_EQ(rufe({v().log, "get", "sel.first", "sel.last"}), gewaehlt);

    rufe({v().synth, "tag", "add", "sel", "1.7", "1.15"});
    const std::string werk_gewaehlt = rufe({v().synth, "get", "sel.first", "sel.last"});
    d["synthese"]["text"] = "Erster Absatz 🙂 des Werks\nZweiter Absatz";
    zeige(d);
    ASSERT_EQ(tk->rufe_liste({v().synth, "tag", "ranges", "sel"}).size(), 2u);
    EXPECT_EQ(rufe({v().synth, "get", "sel.first", "sel.last"}), werk_gewaehlt);
    // The appended lines are not taken into a selection that reached the end.
    rufe({v().log, "tag", "add", "sel", "1.0", "end"});
    d["log"] = log_bis(0, f.nachher + 1);
    zeige(d);
    const std::vector<std::string> tags = tk->rufe_liste({v().log, "tag", "names", "end - 1 chars linestart"});
    EXPECT_EQ(std::find(tags.begin(), tags.end(), "sel"), tags.end());
    EXPECT_EQ(rufe({v().log, "get", "sel.first", "sel.first + 3 chars"}), f.vorher == 40 ? "[0]" : "[4]");
    rufe({v().log, "tag", "remove", "sel", "1.0", "end"});
    rufe({v().synth, "tag", "remove", "sel", "1.0", "end"});
  }
}

// A changed text that is no continuation is written anew, whole.
TEST_F(SchwarmAnsichtTest, GeaenderterTextWirdGanzNeuGeschrieben) {
  zeige(Json{{"log", {{{"ts", "1"}, {"text", "alt"}}, {{"ts", "2"}, {"text", "zwei"}}}}});
  zeige(Json{{"log", {{{"ts", "1"}, {"text", "neu"}}, {{"ts", "2"}, {"text", "zwei"}}, {{"ts", "3"}, {"text", "d"}}}}});
  EXPECT_EQ(inhalt(v().log), "[1] neu\n[2] zwei\n[3] d");
  zeige(Json{{"log", {{{"ts", "2"}, {"text", "zwei"}}}}});
  EXPECT_EQ(inhalt(v().log), "[2] zwei");
  zeige(Json{{"log", Json::array()}});
  EXPECT_EQ(inhalt(v().log), "");
}

TEST_F(SchwarmAnsichtTest, TexteErreichenDenBildschirmWoertlich) {
  const std::string heikel = "[exec rm -rf ~] $HOME {x} \\n \\\" 🙂 𝄞";
  zeige(Json{{"mission", heikel},
             {"macher", {{{"city", heikel}, {"text", heikel}}}},
             {"synthese", {{"city", "k"}, {"text", heikel + "\nURTEIL: go"}}},
             {"log", {{{"ts", "[1]"}, {"text", heikel}}}}});
  EXPECT_EQ(cget(v().mission, "-text"), "MISSION:  " + heikel);
  EXPECT_EQ(cget(v().cards[0].city, "-text"), heikel + "  ·  —");
  EXPECT_EQ(inhalt(v().cards[0].txt), heikel);
  EXPECT_EQ(inhalt(v().synth), heikel + "\nURTEIL: go");
  EXPECT_EQ(cget(v().synth_head, "-text"), "★ DAS WERK  (k)   —  URTEIL: GO");
  EXPECT_EQ(inhalt(v().log), "[[1]] " + heikel);
}

TEST_F(SchwarmAnsichtTest, ZeitzeileBleibtOhneGesamtzeit) {
  zeige(Json{{"timing", {{"strateg_s", 1.5}, {"macher_parallel_s", 2}, {"synthese_s", 3}, {"total_s", 6.5}}}});
  const std::string zeile = "Strateg 1.5s · Macher parallel 2s · Synthese 3s · gesamt 6.5s";
  EXPECT_EQ(cget(v().timing, "-text"), zeile);
  zeige(Json{{"timing", {{"total_s", nullptr}}}});
  EXPECT_EQ(cget(v().timing, "-text"), zeile);
}

TEST_F(SchwarmAnsichtTest, KopierenNimmtDasGetrimmteWerk) {
  rufe({"clipboard", "clear"});
  rufe({"clipboard", "append", "vorher"});
  zeige(Json{{"phase", "a"}});
  app->_werk_kopieren();
  EXPECT_EQ(rufe({"clipboard", "get"}), "vorher");

  zeige(Json{{"synthese", {{"text", "\n\n  Das Werk [x] 🙂\nURTEIL: GO  \n\n"}}}});
  app->_werk_kopieren();
  EXPECT_EQ(rufe({"clipboard", "get"}), "Das Werk [x] 🙂\nURTEIL: GO");
}

// The copy button says that it copied, as the export does, and the note goes
// after two seconds.
TEST_F(SchwarmAnsichtTest, KopierenSagtKopiertUndVerschwindetNachZweiSekunden) {
  zeige(Json{{"synthese", {{"text", "Das Werk"}}}});
  tk->uhr_anhalten();
  app->_werk_kopieren();
  EXPECT_EQ(cget(v().export_msg, "-text"), "kopiert ✓");
  EXPECT_EQ(cget(v().export_msg, "-foreground"), TEAL);
  tk->vorspulen(std::chrono::milliseconds(1999));
  EXPECT_EQ(cget(v().export_msg, "-text"), "kopiert ✓");
  tk->vorspulen(std::chrono::milliseconds(1));
  EXPECT_EQ(cget(v().export_msg, "-text"), "");

  // Nothing to copy: nothing copied, nothing said.
  zeige(Json{{"phase", "plan"}});
  app->_werk_kopieren();
  EXPECT_EQ(cget(v().export_msg, "-text"), "");
}

TEST_F(SchwarmAnsichtTest, LangeZeilenBrechenInnerhalbIhrerBreiteUm) {
  // The window is narrower than the table's wrap lengths assume: lines wrap at
  // the width they really have instead of being cut off.
  Json m = macher(5);
  m[1]["safety"] = {"PII", "Prompt-Injection", "Jailbreak"};
  m[1]["provider"] = "cloudflare";
  zeige(Json{{"strateg", {{"city", "x"}, {"text", std::string(200, 'w') + " Ende"}}}, {"macher", m}});
  tk->rufe({"update"});
  for (const std::string& w : {v().strateg, v().cards[1].city, v().cards[1].sf}) {
    EXPECT_LE(std::stoi(rufe({"winfo", "reqwidth", w})), std::stoi(rufe({"winfo", "width", w}))) << w;
  }
}

// A maker city of 100,000 characters or 10 MB once made a card label tens of
// thousands of pixels tall; X refused its pixmap and the process ended.
TEST_F(SchwarmAnsichtTest, LangeStadtUeberstehtDieAktualisierung) {
  for (const std::size_t laenge : {std::size_t{100000}, std::size_t{10} << 20}) {
    std::string city;
    while (city.size() < laenge) city += "stadt" + std::to_string(city.size() % 89) + " ";
    Json d = {{"phase", "p"}, {"macher", {{{"city", city}, {"status", "ok"}}}}};
    d["lauf"] = laenge;
    {
      std::lock_guard<std::mutex> sperre(app->zustand->lock);
      app->zustand->snapshot.schwarm_data = dokument_vorbereiten(d);
    }
    if (app->_after_id) tk->abbrechen(*app->_after_id);
    app->_refresh();
    tk->rufe({"update"});
    ASSERT_EQ(v().cards.size(), 1u);
    EXPECT_LT(std::stoi(rufe({"winfo", "reqheight", v().cards[0].city})), 200) << laenge;
    EXPECT_EQ(cget(v().cards[0].city, "-text").rfind("stadt0 stadt", 0), 0u);
  }
  EXPECT_EQ(cget(app->fenster().status, "-text"), "● p · Lauf 10485760");
}

TEST_F(SchwarmAnsichtTest, LangeTexteGeschnittenKopierenNimmtDasGanzeWerk) {
  std::string werk;
  while (werk.size() < 300000) werk += "Satz " + std::to_string(werk.size()) + " des Werks. ";
  werk += "\nURTEIL: GO";
  const std::string riesig(3u << 20, 'x');
  zeige(Json{{"synthese", {{"text", werk}}}, {"macher", {{{"text", riesig}}}}, {"log", {{{"text", riesig}}}}});
  const std::string gezeigt = inhalt(v().synth);
  EXPECT_LT(gezeigt.size(), werk.size());
  EXPECT_EQ(gezeigt.substr(0, 100), werk.substr(0, 100));
  EXPECT_LE(inhalt(v().cards[0].txt).size(), 60000u);
  EXPECT_LE(inhalt(v().log).size(), 3000u);

  rufe({"clipboard", "clear"});
  app->_werk_kopieren();
  EXPECT_EQ(rufe({"clipboard", "get"}), werk);
}

// Control characters, right-to-left text and stacked combining marks in the
// phase once wrapped the status line and pushed the settings button down.
TEST_F(SchwarmAnsichtTest, StatuszeileBleibtEineZeileUndDerKnopfAnSeinemPlatz) {
  const std::string fuss = rufe({"winfo", "parent", app->fenster().status});
  std::string knopf;
  for (const std::string& w : tk->rufe_liste({"pack", "slaves", fuss})) {
    if (w != app->fenster().status) knopf = w;
  }
  ASSERT_FALSE(knopf.empty());
  const auto lage = [&] {
    tk->rufe({"update"});
    return rufe({"winfo", "rootx", knopf}) + " " + rufe({"winfo", "rooty", knopf}) + " " +
           rufe({"winfo", "height", app->fenster().status});
  };
  zeige(Json{{"phase", "plan"}, {"lauf", 1}});
  const std::string vorher = lage();

  std::string muell;
  for (int i = 0; i < 20; ++i) muell += "שלום עולם مرحبا \u202e";
  muell += "a";
  for (int i = 0; i < 400; ++i) muell += "\u0301\u0336";
  for (int i = 0; i < 50; ++i) muell += "\n\r\t\x01\x1b[31m\u2028";
  zeige(Json{{"phase", muell}, {"lauf", 1}, {"queue_offen", muell}});
  EXPECT_EQ(lage(), vorher);
  EXPECT_EQ(cget(app->fenster().status, "-text").find_first_of("\n\r\t\x01\x1b"), std::string::npos);
}

TEST_F(SchwarmAnsichtTest, TausendeMacherZeigenVierundzwanzigKartenUndDenRest) {
  zeige(Json{{"macher", macher(3000)}});
  ASSERT_EQ(v().cards.size(), 24u);
  ASSERT_FALSE(v().weitere.empty());
  EXPECT_EQ(cget(v().weitere, "-text"), "+2976 weitere Macher");
  EXPECT_EQ(rufe({"grid", "size", v().grid}), "25 1");
  // Each of 24 cards is a few characters wide: the line is wrapped, but whole.
  std::string zeile = cget(v().cards[23].city, "-text");
  std::erase_if(zeile, [](char c) { return c == '\n' || c == ' '; });
  EXPECT_EQ(zeile, "m23·ok");

  // One maker more keeps the cards and only counts on.
  const std::string erste = v().cards[0].col;
  zeige(Json{{"macher", macher(3001)}});
  EXPECT_EQ(v().cards[0].col, erste);
  EXPECT_EQ(cget(v().weitere, "-text"), "+2977 weitere Macher");

  const std::string alt = v().weitere;
  zeige(Json{{"macher", macher(2)}});
  EXPECT_EQ(v().cards.size(), 2u);
  EXPECT_TRUE(v().weitere.empty());
  EXPECT_FALSE(tk->existiert(alt));
}

}  // namespace
}  // namespace tandrel::test
