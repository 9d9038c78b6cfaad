#include <algorithm>
#include <functional>
#include <set>

#include "support/gui_fixture.hpp"
#include "views/belegschaft_leinwand.hpp"
#include "views/belegschaft_modell.hpp"

namespace tandrel::test {
namespace {

Json modell(const std::string& id, const std::string& kategorie, Json latenz, const std::string& provider = "groq") {
  Json m = {{"id", id}, {"kategorie", kategorie}, {"live", true}, {"provider", provider}};
  if (!latenz.is_null()) m["latenz_s"] = std::move(latenz);
  return m;
}

Json pool(const std::vector<Json>& modelle, Json provider = Json::object()) {
  return {{"live", modelle.size()}, {"nach_provider", std::move(provider)}, {"belegschaft", modelle}};
}

Json macher(const std::vector<std::string>& cities) {
  Json liste = Json::array();
  for (const std::string& c : cities) liste.push_back({{"city", c}});
  return liste;
}

// n reasoning, general and code models in turn, latencies rising with n.
Json grosser_pool(std::size_t n) {
  std::vector<Json> modelle;
  const char* kategorien[] = {"reasoning", "general", "code"};
  for (std::size_t i = 0; i < n; ++i) {
    modelle.push_back(modell("anbieter/m" + std::to_string(i), kategorien[i % 3], static_cast<double>(i) / 10));
  }
  return pool(modelle);
}

class BelegschaftAnsichtTest : public ClientTest {
 protected:
  BelegschaftAnsicht& v() { return app->belegschaft_ansicht(); }
  void zeigen() {
    app->_tab_wechsel("BELEGSCHAFT");
    rufe({"update"});
  }
  void anwenden(const Json& d, const Json& m = Json::array()) {
    app->_update_belegschaft(d, m);
    rufe({"update"});
  }
  std::string item(long id, const char* option) { return rufe({v().bel_canvas, "itemcget", id, option}); }
  std::vector<int> coords(long id) {
    std::vector<int> c;
    for (const std::string& z : tk->rufe_liste({v().bel_canvas, "coords", id})) c.push_back(std::stoi(z));
    return c;
  }
  int zahl(const tk::Woerter& w) { return std::stoi(rufe(w)); }
  int linespace(const std::string& schrift) { return zahl({"font", "metrics", schrift, "-linespace"}); }
  std::vector<std::string> chip_texte() {
    std::vector<std::string> t;
    for (const ChipWidgets& c : v().chips) t.push_back(cget(c.text, "-text") + "|" + cget(c.punkt, "-foreground"));
    return t;
  }
  const ZellenItems& zelle(std::size_t i) { return v().leinwand().zellen().at(i); }
  std::string zeile(std::size_t i, int z) { return item(zelle(i).zeilen[z].id, "-text"); }

  // Records every call of the canvas's command from here on.
  void spur_starten() {
    rufe({"proc", "::spur_merken", "args", "lappend ::spur [lindex $args 0]"});
    rufe({"set", "::spur", ""});
    rufe({"trace", "add", "execution", v().bel_canvas, "enter", "::spur_merken"});
  }
  // The recorded calls as (subcommand, first argument), without those that
  // only ask where the view is.
  std::vector<std::pair<std::string, std::string>> spur() {
    std::vector<std::pair<std::string, std::string>> aufrufe;
    for (const std::string& a : tk->rufe_liste({"set", "::spur"})) {
      std::vector<std::string> woerter = tk->rufe_liste({"lrange", a, 1, 2});
      woerter.resize(2);
      if (woerter[0] == "canvasy") continue;
      aufrufe.emplace_back(woerter[0], woerter[1]);
    }
    return aufrufe;
  }
};

TEST_F(BelegschaftAnsichtTest, ZaehlerUndChipsWerdenUmgeschrieben) {
  starten();
  EXPECT_TRUE(tk->rufe_liste({"winfo", "children", v().bel_info}).empty());

  Json d = pool({});
  d["live"] = 13;
  d["nach_kategorie"] = {{"code", 4}, {"reasoning", 2}};
  d["nach_provider"] = {{"groq", 3}, {"nvidia", 5}, {"Mistral", 5}};
  anwenden(d, macher({"a", "b"}));
  ASSERT_EQ(v().zaehler.size(), 6u);
  std::vector<std::string> zaehler;
  for (const ZaehlerBox& z : v().zaehler) zaehler.push_back(cget(z.name, "-text") + "=" + cget(z.wert, "-text"));
  EXPECT_EQ(zaehler, (std::vector<std::string>{"PROVIDER=3", "IM POOL=13", "REASONING=2", "GENERAL=0", "CODE=4",
                                               "IM EINSATZ=2"}));
  EXPECT_EQ(cget(v().zaehler[0].wert, "-font"), app->schrift.c14_fett);
  EXPECT_EQ(cget(v().zaehler[0].rahmen, "-highlightbackground"), "#2a2a35");
  EXPECT_EQ(chip_texte(),
            (std::vector<std::string>{"nvidia 5|#76b900", "Mistral 5|" + std::string(SIGNAL), "groq 3|#f55036"}));
  // The chips stand in the row in the model's order, after the caption.
  std::vector<std::string> reihe = tk->rufe_liste({"pack", "slaves", v().quellen_zeile});
  ASSERT_EQ(reihe.size(), 4u);
  EXPECT_EQ(cget(reihe[0], "-text"), "QUELLEN");
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(reihe[i + 1], v().chips[i].rahmen);
  EXPECT_EQ(tk->rufe_liste({"pack", "slaves", v().bel_info}),
            (std::vector<std::string>{v().zaehler_zeile, v().quellen_zeile}));

  // Fewer providers: the first chip is rewritten in place, the others go.
  const std::string erster = v().chips[0].rahmen;
  const std::string wert_label = v().zaehler[0].wert;
  d["nach_provider"] = {{"cerebras", 1}};
  anwenden(d);
  EXPECT_EQ(chip_texte(), (std::vector<std::string>{"cerebras 1|#ff6b35"}));
  EXPECT_EQ(v().chips[0].rahmen, erster);
  EXPECT_EQ(tk->rufe_liste({"winfo", "children", v().quellen_zeile}).size(), 2u);
  EXPECT_EQ(v().zaehler[0].wert, wert_label);
  EXPECT_EQ(cget(wert_label, "-text"), "1");
  EXPECT_EQ(cget(v().zaehler[5].wert, "-text"), "0");

  // Without providers the QUELLEN row is gone; it comes back below the counters.
  d.erase("nach_provider");
  anwenden(d);
  EXPECT_EQ(tk->rufe_liste({"pack", "slaves", v().bel_info}), std::vector<std::string>{v().zaehler_zeile});
  EXPECT_TRUE(v().chips.empty());
  d["nach_provider"] = {{"groq", 2}, {"google", 2}};
  anwenden(d);
  EXPECT_EQ(tk->rufe_liste({"pack", "slaves", v().bel_info}),
            (std::vector<std::string>{v().zaehler_zeile, v().quellen_zeile}));
  EXPECT_EQ(chip_texte(), (std::vector<std::string>{"groq 2|#f55036", "google 2|#4285f4"}));
}

TEST_F(BelegschaftAnsichtTest, SektionenUndZellenZeigenTexteFarbenUndMarken) {
  starten();
  zeigen();
  const Json d = pool({modell("a/r-langsam", "reasoning", 2.5, "nvidia"), modell("r-ohne", "reasoning", nullptr),
                       modell("x/y/r-schnell", "reasoning", 0.8), modell("g1", "general", 1, "google"),
                       modell("c-tot", "code", 1)});
  Json d2 = d;
  d2["belegschaft"][4]["live"] = false;
  anwenden(d2, macher({"r-langsam"}));

  const auto& koepfe = v().leinwand().koepfe();
  ASSERT_EQ(koepfe.size(), 2u);
  EXPECT_EQ(item(koepfe[0].id, "-text"), " REASONING · 3 live");
  EXPECT_EQ(item(koepfe[0].id, "-fill"), TEAL);
  EXPECT_EQ(item(koepfe[0].id, "-font"), app->schrift.c8_fett);
  EXPECT_EQ(item(koepfe[1].id, "-text"), " GENERAL · 1 live");
  EXPECT_EQ(item(koepfe[1].id, "-fill"), BLUE);

  ASSERT_EQ(v().leinwand().zellen().size(), 4u);
  struct Erwartet {
    std::string provider, name, latenz, umriss, latenz_farbe, provider_farbe;
  };
  const std::vector<Erwartet> erwartet = {
      {"[groq]", "r-schnell", "latenz 0.8s", "#2a2a30", FAINT, TEAL},
      {"[nvidia]", "r-langsam", "latenz 2.5s ▶ AKTIV", SIGNAL, SIGNAL, TEAL},
      {"[groq]", "r-ohne", "latenz ?s", "#2a2a30", FAINT, TEAL},
      {"[google]", "g1", "latenz 1s", "#2a2a30", FAINT, BLUE},
  };
  for (std::size_t i = 0; i < erwartet.size(); ++i) {
    SCOPED_TRACE(i);
    const ZellenItems& z = zelle(i);
    EXPECT_EQ(zeile(i, PROVIDER_ZEILE), erwartet[i].provider);
    EXPECT_EQ(zeile(i, NAME_ZEILE), erwartet[i].name);
    EXPECT_EQ(zeile(i, LATENZ_ZEILE), erwartet[i].latenz);
    EXPECT_EQ(item(z.kasten.id, "-outline"), erwartet[i].umriss);
    EXPECT_EQ(item(z.kasten.id, "-fill"), PANEL);
    EXPECT_EQ(item(z.zeilen[PROVIDER_ZEILE].id, "-fill"), erwartet[i].provider_farbe);
    EXPECT_EQ(item(z.zeilen[NAME_ZEILE].id, "-fill"), BONE);
    EXPECT_EQ(item(z.zeilen[LATENZ_ZEILE].id, "-fill"), erwartet[i].latenz_farbe);
    EXPECT_EQ(item(z.zeilen[NAME_ZEILE].id, "-font"), app->schrift.c8);
    EXPECT_EQ(item(z.zeilen[LATENZ_ZEILE].id, "-font"), app->schrift.c7);
    // The three lines stand inside their box, one below the other.
    const std::vector<int> k = coords(z.kasten.id);
    int oben = k[1];
    for (const TextItem& t : z.zeilen) {
      const std::vector<int> c = coords(t.id);
      EXPECT_EQ(c[0], k[0] + 7);
      EXPECT_GT(c[1], oben);
      oben = c[1];
    }
    EXPECT_LT(oben, k[3]);
  }

  // Three cells share the canvas's width like grid columns of weight 1; the
  // single general cell spans all of it.
  const int breite = zahl({"winfo", "width", v().bel_canvas});
  const int spalte = (breite - 8) / 3;
  for (int i = 0; i < 3; ++i) {
    const std::vector<int> k = coords(zelle(i).kasten.id);
    EXPECT_EQ(k[0], 4 + i * (breite - 8) / 3 + 2);
    EXPECT_NEAR(k[2] - k[0] + 1, spalte - 4, 1);
  }
  const std::vector<int> g = coords(zelle(3).kasten.id);
  EXPECT_EQ(g[0], 6);
  EXPECT_EQ(g[2], breite - 6 - 1);
  // The cells of a row are equally tall here, and the general header lies below the row.
  EXPECT_EQ(coords(zelle(0).kasten.id)[1], coords(zelle(2).kasten.id)[1]);
  EXPECT_GT(koepfe[1].y, coords(zelle(0).kasten.id)[3]);
}

TEST_F(BelegschaftAnsichtTest, NurGeaenderteMarkenWerdenNeuGesetzt) {
  starten();
  zeigen();
  std::vector<Json> modelle;
  for (int i = 0; i < 12; ++i) modelle.push_back(modell("p/m" + std::to_string(i), "general", i));
  const Json d = pool(modelle, {{"groq", 12}});
  anwenden(d, macher({"p/m3", "m7"}));
  EXPECT_EQ(zeile(3, LATENZ_ZEILE), "latenz 3s ▶ AKTIV");
  const std::vector<ZellenItems> vorher = v().leinwand().zellen();
  const std::vector<std::string> alle_vorher = tk->rufe_liste({v().bel_canvas, "find", "all"});

  spur_starten();
  anwenden(d, macher({"p/m3", "m9"}));
  const auto aufrufe = spur();
  // m7 loses its mark, m9 gains one; every item stays.
  EXPECT_EQ(tk->rufe_liste({v().bel_canvas, "find", "all"}), alle_vorher);
  for (std::size_t i = 0; i < vorher.size(); ++i) {
    EXPECT_EQ(zelle(i).kasten.id, vorher[i].kasten.id);
    for (int z = 0; z < 3; ++z) EXPECT_EQ(zelle(i).zeilen[z].id, vorher[i].zeilen[z].id);
  }
  std::set<std::string> geaendert;
  for (const auto& [befehl, ziel] : aufrufe) {
    EXPECT_EQ(befehl, "itemconfigure") << ziel;
    geaendert.insert(ziel);
  }
  std::set<std::string> erwartet;
  for (std::size_t i : {7u, 9u}) {
    erwartet.insert(std::to_string(vorher[i].kasten.id));
    erwartet.insert(std::to_string(vorher[i].zeilen[LATENZ_ZEILE].id));
  }
  EXPECT_EQ(geaendert, erwartet);
  EXPECT_EQ(item(zelle(7).kasten.id, "-outline"), "#2a2a30");
  EXPECT_EQ(zeile(7, LATENZ_ZEILE), "latenz 7s");
  EXPECT_EQ(item(zelle(7).zeilen[LATENZ_ZEILE].id, "-fill"), FAINT);
  EXPECT_EQ(item(zelle(9).kasten.id, "-outline"), SIGNAL);
  EXPECT_EQ(zeile(9, LATENZ_ZEILE), "latenz 9s ▶ AKTIV");

  // Nothing changed: not a single canvas call.
  rufe({"set", "::spur", ""});
  anwenden(d, macher({"p/m3", "m9"}));
  EXPECT_TRUE(spur().empty());

  // A smaller pool deletes the surplus and keeps the rest; a larger one adds.
  modelle.resize(5);
  anwenden(pool(modelle), macher({}));
  EXPECT_EQ(v().leinwand().zellen().size(), 5u);
  EXPECT_EQ(zelle(4).kasten.id, vorher[4].kasten.id);
  EXPECT_EQ(tk->rufe_liste({v().bel_canvas, "find", "all"}).size(), alle_vorher.size() - 7 * 4);
  EXPECT_EQ(rufe({v().bel_canvas, "type", vorher[11].kasten.id}), "");
}

TEST_F(BelegschaftAnsichtTest, HoherPoolZeigtJedeZelleAnIhremPlatz) {
  starten();
  zeigen();
  constexpr std::size_t N = 3000;
  anwenden(grosser_pool(N));
  ASSERT_EQ(v().leinwand().zellen().size(), N);

  // Every section: header line, then rows as tall as a cell of three lines.
  const int zelle_h = 2 * linespace(app->schrift.c7) + linespace(app->schrift.c8) + 20;
  const int reihe_h = zelle_h + 4;
  const int kopf_h = 10 + linespace(app->schrift.c8_fett) + 4 + 3;
  const int je_sektion = static_cast<int>(N / 3);
  const int reihen = (je_sektion + 3) / 4;
  const int breite = zahl({"winfo", "width", v().bel_canvas});
  const int letzte = je_sektion - 1;
  const int links = 4 + (letzte % 4) * (breite - 8) / 4;
  const int rechts = 4 + (letzte % 4 + 1) * (breite - 8) / 4;
  const int x = links + 2;
  const int y = 2 * (kopf_h + reihen * reihe_h) + kopf_h + (letzte / 4) * reihe_h + 2;

  // Only the cells near the view have items: the first does, the last not yet.
  EXPECT_NE(zelle(0).kasten.id, 0);
  EXPECT_EQ(zelle(N - 1).kasten.id, 0);
  EXPECT_LT(tk->rufe_liste({v().bel_canvas, "find", "all"}).size(), N);

  // Scrolled to the end, the last cell gets its items and is in view; the
  // first has given its items back.
  rufe({v().bel_canvas, "yview", "moveto", 1});
  rufe({"update"});
  EXPECT_EQ(zelle(0).kasten.id, 0);
  EXPECT_LT(tk->rufe_liste({v().bel_canvas, "find", "all"}).size(), N);
  const ZellenItems& z = zelle(N - 1);
  EXPECT_EQ(zeile(N - 1, NAME_ZEILE), "m2999");
  const std::vector<int> k = coords(z.kasten.id);
  EXPECT_EQ(k, (std::vector<int>{x, y, rechts - 2 - 1, y + zelle_h - 1}));
  EXPECT_GT(y, 32767);

  const std::vector<std::string> bereich = tk->rufe_liste({v().bel_canvas, "cget", "-scrollregion"});
  ASSERT_EQ(bereich.size(), 4u);
  EXPECT_EQ(std::stoi(bereich[3]), 3 * (kopf_h + reihen * reihe_h));
  EXPECT_GE(std::stoi(bereich[3]), k[3]);
  const int oben = zahl({v().bel_canvas, "canvasy", 0});
  const int hoehe = zahl({"winfo", "height", v().bel_canvas});
  EXPECT_LE(oben, k[1]);
  EXPECT_GE(oben + hoehe, k[3]);
}

TEST_F(BelegschaftAnsichtTest, MausradRolltDenPool) {
  starten();
  zeigen();
  anwenden(grosser_pool(400));
  auto oben = [&] { return std::stod(tk->rufe_liste({v().bel_canvas, "yview"}).at(0)); };
  EXPECT_EQ(oben(), 0.0);
  ereignis(v().bel_canvas, {"<MouseWheel>", "-delta", -120});
  const double eins = oben();
  EXPECT_GT(eins, 0.0);
  ereignis(v().bel_canvas, {"<Button-5>"});
  const double zwei = oben();
  EXPECT_GT(zwei, eins);
  ereignis(v().bel_canvas, {"<Button-4>"});
  EXPECT_LT(oben(), zwei);
  ereignis(v().leiste, {"<MouseWheel>", "-delta", 120});
  EXPECT_EQ(oben(), 0.0);
  ereignis(v().bel_canvas, {"<MouseWheel>", "-delta", 120});
  EXPECT_EQ(oben(), 0.0);
}

TEST_F(BelegschaftAnsichtTest, BreiteAenderungOrdnetDieZellenNeu) {
  starten();
  anwenden(grosser_pool(40));  // while another tab is shown
  const int geschaetzt = v().leinwand().breite();
  zeigen();
  // The hidden tab was laid out for the width that its canvas gets.
  EXPECT_EQ(geschaetzt, zahl({"winfo", "width", v().bel_canvas}));
  auto rechter_rand = [&] { return coords(zelle(3).kasten.id)[2]; };
  EXPECT_EQ(rechter_rand(), zahl({"winfo", "width", v().bel_canvas}) - 6 - 1);

  rufe({"wm", "geometry", ".", "1500x900"});
  ASSERT_TRUE(warte_bis(*tk, [&] { return rechter_rand() == zahl({"winfo", "width", v().bel_canvas}) - 7; }));
  const std::vector<std::string> bereich = tk->rufe_liste({v().bel_canvas, "cget", "-scrollregion"});
  EXPECT_EQ(bereich.at(2), rufe({"winfo", "width", v().bel_canvas}));
}

TEST_F(BelegschaftAnsichtTest, TexteErreichenDieLeinwandWoertlich) {
  starten();
  zeigen();
  const std::string name = "[exec x] $y {z} \\n\\ 😀 ü";
  Json d = pool({modell("pfad/" + name, "code", 1, "$p[q]{")}, {{"[exec x]", 1}, {"{", 2}});
  anwenden(d, macher({"pfad/" + name}));
  EXPECT_EQ(zeile(0, NAME_ZEILE), name);
  EXPECT_EQ(zeile(0, PROVIDER_ZEILE), "[$p[q]{]");
  EXPECT_EQ(zeile(0, LATENZ_ZEILE), "latenz 1s ▶ AKTIV");
  EXPECT_EQ(chip_texte(),
            (std::vector<std::string>{"{ 2|" + std::string(SIGNAL), "[exec x] 1|" + std::string(SIGNAL)}));
}

TEST_F(BelegschaftAnsichtTest, LangeNamenBrechenUmUndMachenIhreReiheHoeher) {
  starten();
  zeigen();
  const std::string lang = "ein-sehr-langer-modellname mit-leerzeichen und-noch-mehr-text-dahinter";
  anwenden(pool({modell(lang, "general", 1), modell("kurz", "general", 2), modell("a\nb", "general", 3),
                 modell("c", "general", 4), modell("d", "general", 5)}));
  const int c8 = linespace(app->schrift.c8);
  auto hoehe = [&](std::size_t i) {
    const std::vector<int> k = coords(zelle(i).kasten.id);
    return k[3] - k[1] + 1;
  };
  const int einzeilig = hoehe(3);
  EXPECT_GT(hoehe(0), einzeilig + c8);  // wrapped at 180 pixels or the cell's width
  EXPECT_EQ(hoehe(2), einzeilig + c8);  // a line break in the id
  const int umbruch = std::stoi(item(zelle(0).zeilen[NAME_ZEILE].id, "-width"));
  EXPECT_LE(umbruch, 180);
  // The smaller cells sit in the middle of the taller row; the next row starts below it.
  const std::vector<int> gross = coords(zelle(0).kasten.id), klein = coords(zelle(1).kasten.id);
  EXPECT_EQ(klein[1] - gross[1], (hoehe(0) - hoehe(1)) / 2);
  EXPECT_EQ(coords(zelle(4).kasten.id)[1], gross[3] + 1 + 4);
  // The name's lines end inside its box.
  const std::vector<std::string> text = tk->rufe_liste({v().bel_canvas, "bbox", zelle(0).zeilen[NAME_ZEILE].id});
  EXPECT_LE(std::stoi(text[3]), coords(zelle(0).zeilen[LATENZ_ZEILE].id)[1]);
}

// A name that breaks into lines gets its number of lines without asking Tk
// where the font has a fixed width: Tk lays each line out as the cell
// reckons, so the latency line begins right below the name's last line.
TEST_F(BelegschaftAnsichtTest, UmgebrocheneNamenSoHochWieTkSieSetzt) {
  starten();
  zeigen();
  const std::vector<std::string> namen = {
      "ein-sehr-langer-modellname-der-umbricht",
      "ein-sehr-langer-modellname-der-in-einer-schmalen-zelle-umbricht-und-noch-weiter-und-weiter",
      "worte mit    vielen     blanks dazwischen und am ende   ",
      "   blanks-davor-und-ein-stueck-laenger-als-jede-zeile:abcdefghijklmnopqrstuvwxyzabcdefghij",
      "a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z@host.beispiel-mit-teilen",
      "zeile\nmit-umbruch-im-namen-der-auch-noch-zu-lang-fuer-eine-zeile-ist",
  };
  std::vector<Json> modelle;
  for (std::size_t i = 0; i < namen.size(); ++i) modelle.push_back(modell(namen[i], "general", static_cast<int>(i)));
  anwenden(pool(modelle));
  const int linie = linespace(app->schrift.c8);
  for (std::size_t i = 0; i < namen.size(); ++i) {
    SCOPED_TRACE(namen[i]);
    const std::vector<std::string> box = tk->rufe_liste({v().bel_canvas, "bbox", zelle(i).zeilen[NAME_ZEILE].id});
    ASSERT_EQ(box.size(), 4u);
    // Below the name: the label's padding, as under a line of one.
    const int darunter = coords(zelle(i).zeilen[LATENZ_ZEILE].id)[1] - std::stoi(box[3]);
    EXPECT_LT(std::abs(darunter - 4), linie / 2) << zeile(i, NAME_ZEILE);
    EXPECT_GT(std::stoi(box[3]) - std::stoi(box[1]), linie);
  }
}

// Names of printable ASCII get their width without asking Tk when the font
// has a fixed width: a name that Tk measures as exactly the wrap width stays
// on one line, one character more wraps, as does any wider text Tk measures.
TEST_F(BelegschaftAnsichtTest, NamenAnDerUmbruchgrenzeWieTkSieMisst) {
  starten();
  zeigen();
  const std::string c8 = app->schrift.c8;
  anwenden(pool({modell("x", "general", 1)}));
  const int flaeche = std::stoi(item(zelle(0).zeilen[NAME_ZEILE].id, "-width"));
  std::string passt;
  while (zahl({"font", "measure", c8, passt + "m"}) <= flaeche) passt += "m";
  ASSERT_FALSE(passt.empty());
  const std::string zu_breit = passt + "i";
  const std::string umlaut = passt.substr(1) + "ü";
  anwenden(pool({modell(passt, "general", 1), modell(zu_breit, "general", 2), modell(umlaut, "general", 3),
                 modell("c", "general", 4)}));
  auto hoehe = [&](std::size_t i) {
    const std::vector<int> k = coords(zelle(i).kasten.id);
    return k[3] - k[1] + 1;
  };
  const int einzeilig = hoehe(3);
  EXPECT_EQ(hoehe(0), einzeilig);
  EXPECT_EQ(hoehe(1), einzeilig + linespace(c8));
  EXPECT_EQ(hoehe(2) > einzeilig, zahl({"font", "measure", c8, umlaut}) > flaeche);
}

// What a cell's items show: text, colour, wrap width and place of each.
std::vector<std::string> zellen_bild(tk::TkLayer& tk, const std::string& canvas, const PoolLeinwand& l) {
  std::vector<std::string> bild;
  const auto beschreiben = [&](long id) {
    std::string s = tk.rufe({canvas, "coords", id});
    const bool text = tk.rufe({canvas, "type", id}) == "text";
    for (const char* option : text ? std::vector<const char*>{"-text", "-fill", "-width", "-font"}
                                   : std::vector<const char*>{"-fill", "-outline", "-width"}) {
      s += " | " + tk.rufe({canvas, "itemcget", id, option});
    }
    return s;
  };
  for (std::size_t i = 0; i < l.koepfe().size(); ++i) {
    bild.push_back("kopf " + std::to_string(i) + ": " + beschreiben(l.koepfe()[i].id));
  }
  for (std::size_t i = 0; i < l.zellen().size(); ++i) {
    const ZellenItems& z = l.zellen()[i];
    if (z.kasten.id == 0) continue;
    std::string s = std::to_string(i) + ": " + beschreiben(z.kasten.id);
    for (const TextItem& t : z.zeilen) s += " / " + beschreiben(t.id);
    bild.push_back(std::move(s));
  }
  bild.push_back("bereich: " + tk.rufe({canvas, "cget", "-scrollregion"}));
  return bild;
}

// A redraw after a change shows what a first drawing of the new pool on a
// fresh canvas shows, for the cells that both have items for.
TEST_F(BelegschaftAnsichtTest, NeuzeichnenZeigtWasEinErstesZeichnenZeigt) {
  starten();
  zeigen();
  // Narrow enough that a name line is narrower in four columns than in two.
  rufe({"wm", "geometry", ".", "600x900"});
  ASSERT_TRUE(warte_bis(*tk, [&] { return zahl({"winfo", "width", v().bel_canvas}) < 560; }));
  const std::string lang = "ein-sehr-langer-modellname-der-in-einer-schmalen-zelle-umbricht-und-noch-weiter";
  std::vector<Json> basis;
  for (int i = 0; i < 60; ++i) basis.push_back(modell("p/m" + std::to_string(i), i < 40 ? "general" : "code", i));
  basis[2]["id"] = "p/" + lang;
  struct Fall {
    const char* name;
    std::function<void(std::vector<Json>&)> aendern;
    const char* in_einsatz = "m7";  // the maker's city afterwards
  };
  const std::vector<Fall> faelle = {
      {"eine Latenz", [](auto& m) { m[5]["latenz_s"] = 7.5; }},
      {"nichts", [](auto&) {}},
      {"nur wer im Einsatz ist", [](auto&) {}, "m12"},
      // The long name moves to another place, a short one takes its place.
      {"Latenzen tauschen die Plaetze", [](auto& m) { std::swap(m[2]["latenz_s"], m[13]["latenz_s"]); }},
      {"alle Latenzen kehren sich um",
       [](auto& m) {
         for (std::size_t i = 0; i < m.size(); ++i) m[i]["latenz_s"] = static_cast<double>(m.size() - i);
       }},
      {"ein Name bricht um", [&](auto& m) { m[9]["id"] = "p/" + lang + "-2"; }},
      {"ein Name wird kurz", [](auto& m) { m[2]["id"] = "p/kurz"; }},
      {"Sektion mit zwei Zellen",
       [](auto& m) {
         m.resize(42);
         m[41]["id"] = m[2]["id"];
       }},
      {"ein Modell weniger", [](auto& m) { m.erase(m.begin() + 3); }},
  };
  const std::string ref = ".ref_pool";
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    anwenden(pool(basis), macher({"m7"}));
    std::vector<Json> neu = basis;
    f.aendern(neu);
    anwenden(pool(neu), macher({f.in_einsatz}));

    rufe({"destroy", ref});
    rufe({"canvas", ref});
    PoolLeinwand frisch(*tk, app->schrift, ref);
    const BelegschaftModell m = belegschaft_modell(pool(neu), macher({f.in_einsatz}));
    frisch.zeichnen(m.sektionen, v().leinwand().breite());
    const std::vector<std::string> gezeigt = zellen_bild(*tk, v().bel_canvas, v().leinwand());
    const std::vector<std::string> erwartet = zellen_bild(*tk, ref, frisch);
    std::size_t verglichen = 0;
    for (const std::string& zeile : gezeigt) {
      const std::string nummer = zeile.substr(0, zeile.find(':'));
      const auto it = std::find_if(erwartet.begin(), erwartet.end(),
                                   [&](const std::string& e) { return e.substr(0, e.find(':')) == nummer; });
      if (it == erwartet.end()) continue;
      EXPECT_EQ(zeile, *it);
      ++verglichen;
    }
    EXPECT_GE(verglichen, 40u);
  }
}

}  // namespace
}  // namespace tandrel::test
