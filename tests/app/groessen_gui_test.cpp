// The console at its smallest size and on dense screens: every tab keeps each
// of its panels on screen with at least a line of each text area, the sizes
// grow with the screen's density and stay within the screen, and the order
// row does not move while its message shows.

#include <filesystem>
#include <string>
#include <vector>

#include "history/verlauf_schreiber.hpp"
#include "support/gui_fixture.hpp"
#include "support/plugin_ordner.hpp"
#include "tk/bausteine.hpp"

namespace tandrel::test {
namespace {

// A run as the demo service sends one: a long mission and plan, four makers
// whose names are long, a result and a log.
Json voller_lauf() {
  Json macher = Json::array();
  for (const char* city : {"deepseek-r1-distill-llama-70b", "glm-4.6", "codestral-mamba", "gemma2-9b-it"}) {
    macher.push_back({{"city", city},
                      {"provider", "openrouter"},
                      {"status", "arbeitet"},
                      {"text",
                       "Schritt 1: die Arbeit in Pakete teilen; jedes Paket bekommt eine Person. "
                       "Schritt 2: Zeiten schätzen. Schritt 3: den Plan prüfen."}});
  }
  Json log = Json::array();
  for (int i = 0; i < 12; ++i)
    log.push_back({{"ts", "08:00:0" + std::to_string(i % 10)}, {"text", "Zeile " + std::to_string(i)}});
  return Json{{"lauf", 7},
              {"status", "running"},
              {"phase", "macher"},
              {"mission",
               "Entwirf einen Wochenplan für eine Fahrradwerkstatt mit drei Mitarbeitern und einer "
               "Auszubildenden."},
              {"strateg",
               {{"city", "gemini-2.5-pro"},
                {"text",
                 "Plan für den Wochenplan: Ich teile die Arbeit in vier Stränge. Macher 1 "
                 "übernimmt Kosten, Zeiten und Größenordnungen, Macher 2 die Schichten."}}},
              {"macher", macher},
              {"synthese", {{"city", "qwen-3-235b-thinking"}, {"text", "Der Plan steht.\nURTEIL: GO"}}},
              {"timing", {{"total_s", 12.5}}},
              {"log", log}};
}

class GroessenTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    konfig.verlauf_datei = home.pfad() / "daten" / "verlauf.sqlite3";
    plugin_anlegen(konfig.ressourcen, "notizen",
                   "variable TAB_NAME {NOTIZEN}\n"
                   "proc build {parent ctx} {\n"
                   "  text $parent.t -height 30\n"
                   "  pack $parent.t -fill both -expand 1\n"
                   "}\n");
  }
  int zahl(const tk::Woerter& w) { return tk::als_zahl(rufe(w)); }
  // Draws the document as the refresh tick does, which also records it.
  void zeige(const Json& d) {
    {
      std::lock_guard<std::mutex> sperre(app->zustand->lock);
      app->zustand->snapshot.schwarm_data = dokument_vorbereiten(d);
    }
    if (app->_after_id) tk->abbrechen(*app->_after_id);
    app->_refresh();
    rufe({"update"});
  }
  void groesse(const char* geometrie) {
    rufe({"wm", "geometry", ".", geometrie});
    rufe({"update"});
  }
  // The widget is on screen, and a text widget is at least one of its lines tall.
  void sichtbar(const std::string& w, const std::string& was) {
    SCOPED_TRACE(was + " " + w);
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(rufe({"winfo", "ismapped", w}), "1");
    if (rufe({"winfo", "class", w}) == "Text") {
      const int zeile = zahl({"font", "metrics", cget(w, "-font"), "-linespace"});
      EXPECT_GE(zahl({"winfo", "height", w}), zeile);
      // The window shows some of its lines, not only its padding.
      EXPECT_FALSE(rufe({w, "dlineinfo", "@0,0"}).empty());
    } else {
      EXPECT_GT(zahl({"winfo", "height", w}), 1);
      EXPECT_GT(zahl({"winfo", "width", w}), 1);
    }
    // Inside the window, not cut off at its right or lower edge.
    const int rechts = zahl({"winfo", "rootx", w}) + zahl({"winfo", "width", w});
    const int unten = zahl({"winfo", "rooty", w}) + zahl({"winfo", "height", w});
    EXPECT_LE(rechts, zahl({"winfo", "rootx", "."}) + zahl({"winfo", "width", "."}));
    EXPECT_LE(unten, zahl({"winfo", "rooty", "."}) + zahl({"winfo", "height", "."}));
  }
  // The scroll bar packed beside a widget.
  std::string leiste_neben(const std::string& w) {
    for (const std::string& s : tk->rufe_liste({"pack", "slaves", rufe({"winfo", "parent", w})})) {
      if (rufe({"winfo", "class", s}) == "TScrollbar") return s;
    }
    return "";
  }
};

TEST_F(GroessenTest, JederReiterZeigtBeiKleinsterGroesseJedesFeld) {
  starten();
  zeige(voller_lauf());
  groesse("820x600");
  ASSERT_EQ(zahl({"winfo", "width", "."}), MIN_BREITE);
  ASSERT_EQ(zahl({"winfo", "height", "."}), MIN_HOEHE);

  const Hauptfenster& f = app->fenster();
  for (const std::string& w : {f.auftrag, f.send_btn, f.tok_entry, f.status, f._zahnrad}) sichtbar(w, "Kopf");

  SchwarmAnsicht& s = app->schwarm_ansicht();
  ASSERT_EQ(s.cards.size(), 4u);
  for (const Karte& k : s.cards) {
    sichtbar(k.city, "Karte");
    sichtbar(k.txt, "Karte");
  }
  for (const std::string& w : {s.mission, s.strateg, s.synth, s.export_knopf, s.log, s.log_filter, leiste_neben(s.log)})
    sichtbar(w, "SCHWARM");

  app->_tab_wechsel("AUTOBAHN");
  app->_update_autobahn(Json{{"phase", "macher"}, {"aufgabe", "Wochenplan"}});
  rufe({"update"});
  sichtbar(app->autobahn_ansicht().ab_text, "AUTOBAHN");
  sichtbar(leiste_neben(app->autobahn_ansicht().ab_text), "AUTOBAHN");

  app->_tab_wechsel("BELEGSCHAFT");
  rufe({"update"});
  sichtbar(app->belegschaft_ansicht().bel_canvas, "BELEGSCHAFT");
  sichtbar(app->belegschaft_ansicht().leiste, "BELEGSCHAFT");

  app->_tab_wechsel("CHAT");
  rufe({"update"});
  ChatAnsicht& c = app->chat_ansicht();
  for (const std::string& w : {c._chat_text, leiste_neben(c._chat_text), c._chat_entry, c._chat_btn})
    sichtbar(w, "CHAT");

  // The run drawn above is in the history; opened, it shows below the list.
  app->verlauf_schreiber()->abwarten();
  VerlaufAnsicht& v = app->verlauf_ansicht();
  bool gelistet = false;
  v.nach_liste = [&](const std::string&) { gelistet = true; };
  app->_tab_wechsel("VERLAUF");
  ASSERT_TRUE(warte_bis(*tk, [&] { return gelistet; }));
  bool gezeigt = false;
  v.nach_detail = [&] { gezeigt = true; };
  v.auswaehlen(0);
  ASSERT_TRUE(warte_bis(*tk, [&] { return gezeigt; }));
  rufe({"update"});
  for (const std::string& w :
       {v.suche, v.liste, leiste_neben(v.liste), v.detail_leinwand, leiste_neben(v.detail_leinwand)})
    sichtbar(w, "VERLAUF");
  sichtbar(v.detail().mission, "VERLAUF-Lauf");

  app->_tab_wechsel("NOTIZEN");
  rufe({"update"});
  const std::string notizen = f._tab_frames.at("NOTIZEN");
  sichtbar(notizen, "NOTIZEN");
  sichtbar(notizen + ".t", "NOTIZEN");
}

TEST_F(GroessenTest, SchwarmGibtDieHoeheBeimWachsenZurueck) {
  // The result and the log give up lines only while the window is small.
  starten();
  zeige(voller_lauf());
  SchwarmAnsicht& s = app->schwarm_ansicht();
  EXPECT_EQ(cget(s.synth, "-height"), "6");
  EXPECT_EQ(cget(s.log, "-height"), "8");
  groesse("820x600");
  EXPECT_LT(std::stoi(cget(s.log, "-height")), 8);
  groesse("1200x900");
  EXPECT_EQ(cget(s.synth, "-height"), "6");
  EXPECT_EQ(cget(s.log, "-height"), "8");
}

// The text is broken into lines, each break after a "-" or before a "@" or
// "·", and without its breaks it still holds the name whole.
void bricht_nur_an_grenzen(const std::string& text, const std::string& name) {
  SCOPED_TRACE(text);
  ASSERT_NE(text.find('\n'), std::string::npos);
  std::string ohne_umbruch;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      ohne_umbruch += text[i];
      continue;
    }
    const char davor = i > 0 ? text[i - 1] : ' ';
    const std::string danach = text.substr(i + 1, 2);
    EXPECT_TRUE(davor == '-' || danach[0] == '@' || danach == "\xC2\xB7");
  }
  EXPECT_NE(ohne_umbruch.find(name), std::string::npos);
}

TEST_F(GroessenTest, ModellnamenBrechenNurAnIhrenGrenzen) {
  starten();
  zeige(voller_lauf());
  groesse("820x600");
  const Karte& k = app->schwarm_ansicht().cards.at(0);
  // The card is too narrow for the whole line: it breaks, but never inside a word.
  bricht_nur_an_grenzen(cget(k.city, "-text"), "deepseek-r1-distill-llama-70b");
  EXPECT_LE(zahl({"winfo", "reqwidth", k.city}), zahl({"winfo", "width", k.city}));
  // Wider again, the line is whole again.
  groesse("1600x900");
  EXPECT_EQ(cget(k.city, "-text").find("70b"), cget(k.city, "-text").find("deepseek") + 26) << cget(k.city, "-text");
}

TEST_F(GroessenTest, ModellnamenImPoolBrechenNurAnIhrenGrenzen) {
  starten();
  groesse("820x600");
  app->_tab_wechsel("BELEGSCHAFT");
  Json modelle = Json::array();
  for (const char* id : {"deepseek-r1-distill-llama-70b", "phi-4-mini-reasoning", "a", "b"})
    modelle.push_back({{"id", id}, {"kategorie", "reasoning"}, {"live", true}, {"provider", "groq"}});
  app->_update_belegschaft(Json{{"live", 4}, {"nach_provider", {{"groq", 4}}}, {"belegschaft", modelle}},
                           Json::array());
  rufe({"update"});
  const BelegschaftAnsicht& b = app->belegschaft_ansicht();
  const long id = b.leinwand().zellen().at(0).zeilen[NAME_ZEILE].id;
  bricht_nur_an_grenzen(rufe({b.bel_canvas, "itemcget", id, "-text"}), "deepseek-r1-distill-llama-70b");
}

TEST_F(GroessenTest, SchwarmZeilenBleibenZwischenLaeufenStehen) {
  starten();
  Json lang = voller_lauf();
  lang["mission"] =
      std::string(lang["mission"]) + " " + std::string(lang["mission"]) + " " + std::string(lang["mission"]);
  zeige(lang);
  const SchwarmAnsicht& s = app->schwarm_ansicht();
  const auto lage = [&] {
    std::vector<int> y;
    for (const std::string& w : {s.cards.at(0).col, s.synth, s.log}) y.push_back(zahl({"winfo", "rooty", w}));
    return y;
  };
  const std::vector<int> vorher = lage();
  // The next run: a short mission, the plan not there yet.
  Json kurz = voller_lauf();
  kurz["lauf"] = 8;
  kurz["mission"] = "Kurz.";
  kurz["strateg"] = Json::object();
  zeige(kurz);
  EXPECT_EQ(lage(), vorher);
}

TEST_F(GroessenTest, QuellenBrechenInWeitereZeilenUm) {
  starten();
  groesse("820x600");
  app->_tab_wechsel("BELEGSCHAFT");
  Json provider = Json::object();
  for (const char* name : {"groq", "openrouter", "nvidia", "mistral", "google", "cerebras", "sambanova", "huggingface",
                           "cloudflare", "github"})
    provider[name] = 7;
  const Json pool = {{"live", 0}, {"nach_provider", provider}, {"belegschaft", Json::array()}};
  app->_update_belegschaft(pool, Json::array());
  rufe({"update"});
  const BelegschaftAnsicht& b = app->belegschaft_ansicht();
  ASSERT_EQ(b.chips.size(), 10u);
  for (const ChipWidgets& c : b.chips) sichtbar(c.rahmen, "QUELLEN " + cget(c.text, "-text"));
  // Wide again, they stand in one line as before.
  groesse("1600x900");
  std::vector<std::string> reihe = tk->rufe_liste({"pack", "slaves", b.quellen_zeile});
  ASSERT_EQ(reihe.size(), 11u);
  for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(reihe[i + 1], b.chips[i].rahmen);
}

TEST_F(GroessenTest, GroessenFolgenDerDichteUndBleibenImSchirm) {
  // 192 dpi: Tk counts 2.67 pixels per point, the sizes double.
  rufe({"tk", "scaling", 192.0 / 72});
  starten();
  const int schirm_b = zahl({"winfo", "screenwidth", "."});
  const int schirm_h = zahl({"winfo", "screenheight", "."});
  const std::vector<std::string> min = tk->rufe_liste({"wm", "minsize", "."});
  ASSERT_EQ(min.size(), 2u);
  EXPECT_EQ(tk::als_zahl(min[0]), std::min(2 * MIN_BREITE, schirm_b));
  EXPECT_EQ(tk::als_zahl(min[1]), std::min(2 * MIN_HOEHE, schirm_h));
  // The test display (1600x1200) is smaller than 2400x1800: the window stays on it.
  EXPECT_EQ(zahl({"winfo", "width", "."}), std::min(2 * 1200, schirm_b));
  EXPECT_EQ(zahl({"winfo", "height", "."}), std::min(2 * 900, schirm_h));
  EXPECT_LE(zahl({"winfo", "width", "."}), schirm_b);
  EXPECT_LE(zahl({"winfo", "height", "."}), schirm_h);
  const std::string sidebar = rufe({"winfo", "parent", rufe({"winfo", "parent", app->fenster().status})});
  EXPECT_EQ(zahl({"winfo", "width", sidebar}), 2 * 222);
  // The brand fits the wider sidebar: nothing of it is cut at its right edge.
  for (const std::string& w : _descendants(*tk, sidebar)) {
    if (rufe({"winfo", "class", w}) != "Label" || rufe({"winfo", "ismapped", w}) != "1") continue;
    EXPECT_LE(zahl({"winfo", "reqwidth", w}), zahl({"winfo", "width", w})) << cget(w, "-text");
  }
}

TEST_F(GroessenTest, AuftragsfeldBehaeltSeineBreiteWaehrendDerMeldung) {
  starten();
  groesse("820x600");
  const Hauptfenster& f = app->fenster();
  const int breite = zahl({"winfo", "width", f.auftrag});
  const int knopf_x = zahl({"winfo", "x", f.send_btn});
  for (const char* text : {"in Queue (Platz 1) ✓", "erst Schlüssel speichern", "Fehler 503"}) {
    SCOPED_TRACE(text);
    // As the order row writes its outcome.
    rufe({f.send_msg, "configure", "-text", text, "-foreground", SIGNAL});
    rufe({"update"});
    EXPECT_EQ(zahl({"winfo", "width", f.auftrag}), breite);
    EXPECT_EQ(zahl({"winfo", "x", f.send_btn}), knopf_x);
    EXPECT_LE(zahl({"winfo", "reqwidth", f.send_msg}), zahl({"winfo", "width", f.send_msg}));
  }
}

}  // namespace
}  // namespace tandrel::test
