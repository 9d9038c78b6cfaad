// The settings window against the HTTPS test server: one window at a time,
// the provider list, key saves, results after the window closed.

#include <algorithm>
#include <cstdlib>

#include "support/server_fixture.hpp"
#include "ui/aussehen.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// Drives the settings window through its real Tk widgets while a test server plays the two
// endpoints below. A test loads the server with answers, puts a browser stub into konfig where it
// needs one, calls starten() and then opens the window. Loads and saves finish later, so a test
// lets Tk run with warte_bis or arbeit_abwarten before it checks their outcome. What came of it is
// read back from widget options and from the requests the server recorded.
constexpr const char* KEYS = "/tandrel-api/keys";
constexpr const char* KEY = "/tandrel-api/key";

class EinstellungenTest : public ServerClientTest {
 protected:
  Einstellungen& e() { return app->einstellungen(); }
  std::string text(const std::string& w) { return cget(w, "-text"); }
  std::string farbe(const std::string& w) { return cget(w, "-foreground"); }
  // Compares the whole path. KEY is a prefix of KEYS, so a prefix match would count every list
  // load as a key save too. The method is not looked at.
  std::vector<Anfrage> anfragen(const std::string& pfad) {
    std::vector<Anfrage> a;
    for (Anfrage& x : server.anfragen()) {
      if (x.pfad == pfad) a.push_back(std::move(x));
    }
    return a;
  }
  // Gives one string per provider row, with a "|" after the text of each child, for example "●
  // groq       |aktiv|". It is empty while no row exists, which oeffnen_und_laden uses as its sign
  // that nothing has arrived yet.
  std::vector<std::string> zeilen() {
    std::vector<std::string> z;
    for (const std::string& reihe : tk->rufe_liste({"winfo", "children", e().keys_box})) {
      std::string t;
      for (const std::string& lbl : tk->rufe_liste({"winfo", "children", reihe})) t += text(lbl) + "|";
      z.push_back(t);
    }
    return z;
  }
  // In Tcl, set with a single argument reads the variable. This is the value behind the combobox,
  // which need not be among its current choices.
  std::string gewaehlt() { return rufe({"set", e().prov_var}); }
  std::string werte() { return cget(e().prov_menu, "-values"); }
  // Either outcome ends the wait: rows after a good load, or a text in key_msg after a failed one.
  // An answer that brings neither runs into the ten seconds and fails, so tests with an empty list
  // cannot open the window this way.
  void oeffnen_und_laden() {
    app->_einstellungen();
    ASSERT_TRUE(warte_bis(*tk, [&] { return !zeilen().empty() || !text(e().key_msg).empty(); }, 10s));
  }
  // Runs the very script Tk would run when the window manager asks the window to close, so the
  // real close handler is tested without a window manager. The window must be open, since _win is
  // dereferenced.
  void fenster_schliessen() { rufe({"eval", rufe({"wm", "protocol", *e()._win, "WM_DELETE_WINDOW"})}); }
  void server_keys(const std::string& json) { server.setze_json("GET", KEYS, json); }
};

TEST_F(EinstellungenTest, FensterMitTitelUndEinzigerInstanz) {
  mit_token();
  server_keys(R"({"provider": [{"provider": "groq", "gesetzt": true}]})");
  starten();
  oeffnen_und_laden();
  // A copy, because _win is empty after the close, while the old path is still needed to show that
  // the window is gone and that the next one has another name.
  const std::string w = *e()._win;
  EXPECT_EQ(rufe({"wm", "title", w}), "Einstellungen — Schlüssel & Update");
  // A window of its own, which the dock groups with the main window by their class.
  EXPECT_EQ(rufe({"winfo", "toplevel", w}), w);
  EXPECT_EQ(rufe({"winfo", "class", w}), rufe({"winfo", "class", "."}));
  EXPECT_EQ(cget(w, "-background"), INK);
  app->_einstellungen();
  // A second load would run in the background, so the work is drained first. Counting right after
  // the call could miss a request still on its way.
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_EQ(*e()._win, w);
  EXPECT_EQ(anfragen(KEYS).size(), 1u);
  // Closing and opening again builds a new window and loads anew.
  fenster_schliessen();
  EXPECT_FALSE(e()._win);
  EXPECT_EQ(rufe({"winfo", "exists", w}), "0");
  oeffnen_und_laden();
  EXPECT_NE(*e()._win, w);
  EXPECT_EQ(anfragen(KEYS).size(), 2u);
}

TEST_F(EinstellungenTest, OhneTokenNichtsGeladen) {
  starten();
  app->_einstellungen();
  EXPECT_EQ(text(e().key_msg), "Erst im Hauptfenster den SCHLÜSSEL (Token) speichern.");
  EXPECT_EQ(farbe(e().key_msg), ALARM);
  // Called with an empty entry. The hint about the missing input replaces the token message and is
  // faint instead of alarm-coloured.
  e()._key_speichern();
  EXPECT_EQ(text(e().key_msg), "Provider + Key nötig.");
  EXPECT_EQ(farbe(e().key_msg), FAINT);
  // Lets any load or save that was started by mistake reach the server before the absence of
  // requests is checked.
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_TRUE(zeilen().empty());
  EXPECT_EQ(werte(), "");
  EXPECT_TRUE(anfragen(KEYS).empty());
}

TEST_F(EinstellungenTest, ProviderListeUndAuswahl) {
  mit_token();
  server_keys(R"({"provider": [{"provider": "groq", "gesetzt": true},
                               {"provider": "nvidia", "gesetzt": false, "anmeldung": "build.example"}]})");
  starten();
  oeffnen_und_laden();
  // The name is padded to a column of eleven characters: "groq" gets seven spaces, "nvidia" five.
  // A filled dot marks a provider whose key is set. An unset one shows where to get the key
  // instead.
  EXPECT_EQ(zeilen(), (std::vector<std::string>{"● groq       |aktiv|", "○ nvidia     |Key holen: build.example|"}));
  EXPECT_EQ(werte(), "groq nvidia");
  EXPECT_EQ(gewaehlt(), "groq");
  // A chosen provider stays chosen, even when a new list lacks it.
  rufe({"set", e().prov_var, "nvidia"});
  // Hands the list straight to the display method, with no request in between. The number 1 for
  // "gesetzt" counts as set, just like true.
  e()._keys_zeigen(*json_lesen(R"({"provider": [{"provider": "mistral", "gesetzt": 1}]})"));
  EXPECT_EQ(gewaehlt(), "nvidia");
  EXPECT_EQ(zeilen(), std::vector<std::string>{"● mistral    |aktiv|"});
  // A document without a provider list clears the rows and the choices. It is no error, and the
  // box stays readonly, so a value can be picked but not typed.
  e()._keys_zeigen(*json_lesen("{}"));
  EXPECT_TRUE(zeilen().empty());
  EXPECT_EQ(werte(), "");
  EXPECT_EQ(cget(e().prov_menu, "-state"), "readonly");
  EXPECT_EQ(cget(e().key_entry, "-show"), "•");
}

TEST_F(EinstellungenTest, SchluesselSpeichernMitAllenAusgaengen) {
  mit_token();
  server_keys(R"({"provider": [{"provider": "groq", "gesetzt": false, "anmeldung": "x"}]})");
  starten();
  oeffnen_und_laden();
  struct Fall {
    const char* name;
    Antwort antwort;
    const char* meldung;
    const char* farbe;
    bool geleert;
  };
  const auto json = [](const char* body) {
    return Antwort{.body = body, .headers = {{"Content-Type", "application/json"}}};
  };
  // Only the successful save empties the entry. After each failure the typed text stays, so the
  // user can correct it or try again without entering the key once more.
  const Fall faelle[] = {
      {"gespeichert", json(R"({"aktiv": ["groq", "nvidia"]})"), "✓ groq gespeichert. Aktive Quellen: groq, nvidia",
       SIGNAL, true},
      {"401", Antwort{.status = 401}, "Schlüssel falsch", ALARM, false},
      {"400", Antwort{.status = 400}, "Unbekannter Provider (400)", ALARM, false},
      {"503", Antwort{.status = 503}, "Fehler 503", ALARM, false},
  };
  // Everything printed to standard output during the four saves is collected, so that the check
  // after the loop can show that no part of the key containing "geheim" was written there.
  testing::internal::CaptureStdout();
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    server.setze("POST", KEY, f.antwort);
    rufe({e().key_entry, "delete", 0, "end"});
    // The blanks around the key test the trimming: they are missing from the body sent, yet still
    // in the entry after a failure. The emoji tests a character beyond the 16-bit range.
    rufe({e().key_entry, "insert", 0, "  geheim-🙂 "});
    // Taken before the save, because a successful save loads the list again and the check below
    // expects exactly one request more.
    const std::size_t laden_vorher = anfragen(KEYS).size();
    e()._key_speichern();
    // Checked before Tk gets to run again, so the message and the locked entry must be set by the
    // call itself. The lock also serves as the signal below: once the entry is "normal" again, the
    // answer has been handled.
    EXPECT_EQ(text(e().key_msg), "speichere…");
    EXPECT_EQ(cget(e().key_entry, "-state"), "disabled");
    ASSERT_TRUE(warte_bis(*tk, [&] { return cget(e().key_entry, "-state") == "normal"; }, 10s));
    EXPECT_EQ(text(e().key_msg), f.meldung);
    EXPECT_EQ(farbe(e().key_msg), f.farbe);
    EXPECT_EQ(rufe({e().key_entry, "get"}), f.geleert ? "" : "  geheim-🙂 ");
    if (f.geleert) {
      // Waiting here also keeps this reload out of the next case, whose starting count would
      // otherwise be taken too early.
      ASSERT_TRUE(warte_bis(*tk, [&] { return anfragen(KEYS).size() == laden_vorher + 1; }, 10s));
    }
    EXPECT_EQ(gewaehlt(), "groq");
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout().find("geheim"), std::string::npos);
  const auto gesendet = anfragen(KEY);
  // One request for each case, so a failed save is not repeated on its own.
  ASSERT_EQ(gesendet.size(), 4u);
  // The body is plain ASCII. U+1F642 is written as a surrogate pair: 0x1F642 - 0x10000 = 0xF642,
  // whose upper ten bits give d83d and lower ten bits de42. In the raw string the backslashes
  // stand as sent.
  EXPECT_EQ(gesendet[0].body, R"({"provider": "groq", "key": "geheim-\ud83d\ude42"})");
  EXPECT_EQ(gesendet[0].headers.find("x-token")->second, "tok");
  EXPECT_EQ(gesendet[0].headers.find("content-type")->second, "application/json");
}

TEST_F(EinstellungenTest, NachladenNachErfolgKannScheitern) {
  mit_token();
  // The answers are used in order: the first load gets the list, and the reload after the save
  // gets the 500.
  server.setze_folge("GET", KEYS,
                     {Antwort{.body = R"({"provider": [{"provider": "groq", "gesetzt": false}]})",
                              .headers = {{"Content-Type", "application/json"}}},
                      Antwort{.status = 500}});
  server.setze_json("POST", KEY, R"({"aktiv": []})");
  starten();
  oeffnen_und_laden();
  rufe({e().key_entry, "insert", 0, "k"});
  e()._key_speichern();
  // The save itself succeeds, so its own message may appear first. The wait is for the final text,
  // which the failed reload puts in its place.
  ASSERT_TRUE(warte_bis(*tk, [&] { return text(e().key_msg) == "Keys laden fehlgeschlagen: HTTP 500"; }, 10s))
      << text(e().key_msg);
  EXPECT_EQ(farbe(e().key_msg), ALARM);
}

TEST_F(EinstellungenTest, ErgebnisNachDemSchliessenBleibtLiegen) {
  mit_token();
  server_keys(R"({"provider": [{"provider": "groq", "gesetzt": false}]})");
  // The gate named "antwort" holds the reply back until the test opens it, which fixes the order
  // of close and answer without relying on timing.
  server.setze("POST", KEY,
               Antwort{.body = "{}", .headers = {{"Content-Type", "application/json"}}, .schranke = "antwort"});
  starten();
  oeffnen_und_laden();
  rufe({e().key_entry, "insert", 0, "k"});
  e()._key_speichern();
  fenster_schliessen();
  // The request must have arrived before the gate opens. Only then is it certain that the save was
  // really under way when the window closed.
  ASSERT_TRUE(warte_bis(*tk, [&] { return anfragen(KEY).size() == 1; }));
  // The answer comes only now, after the close, and is handled before the checks.
  server.oeffne("antwort");
  ASSERT_TRUE(arbeit_abwarten());
  EXPECT_FALSE(e()._win);
  // No reload either: the first load is the only one.
  EXPECT_EQ(anfragen(KEYS).size(), 1u);
}


// Four kinds of hint: a usable address, one without TLS, one with a blank in it, and a provider
// whose key is already set. Only the first may act as a link.
TEST_F(EinstellungenTest, NurHttpsHinweiseOeffnenDenBrowser) {
  mit_token();
  server_keys(R"({"provider": [{"provider": "a", "gesetzt": false, "anmeldung": "https://a.example/keys?x=1&y=$z"},
                               {"provider": "b", "gesetzt": false, "anmeldung": "http://b.example/keys"},
                               {"provider": "c", "gesetzt": false, "anmeldung": "https://c.example/a b"},
                               {"provider": "d", "gesetzt": true}]})");
  std::vector<std::string> geoeffnet;
  // Stands in for the real launcher, so no browser starts and each address is kept as it was
  // passed on.
  konfig.browser = [&](const std::string& adresse) { geoeffnet.push_back(adresse); };
  starten();
  oeffnen_und_laden();
  std::vector<std::string> hinweise;
  for (const std::string& reihe : tk->rufe_liste({"winfo", "children", e().keys_box})) {
    // The second child of a row is the hint, the first is the name. at() throws if a row has no
    // hint, rather than reading past the end.
    hinweise.push_back(tk->rufe_liste({"winfo", "children", reihe}).at(1));
  }
  ASSERT_EQ(hinweise.size(), 4u);
  EXPECT_EQ(text(hinweise[0]), "Key holen: https://a.example/keys?x=1&y=$z");
  EXPECT_EQ(cget(hinweise[0], "-cursor"), "hand2");
  EXPECT_EQ(cget(hinweise[0], "-takefocus"), "1");
  for (std::size_t i = 1; i < hinweise.size(); ++i) {
    EXPECT_EQ(cget(hinweise[i], "-cursor"), "") << i;
    EXPECT_EQ(cget(hinweise[i], "-takefocus"), "0") << i;
  }

  ereignis(hinweise[0], {"<Button-1>"});
  // The address must arrive unchanged. In a Tcl script "$z" would be replaced by a variable, so
  // this one shows that the address is not evaluated on its way from the label to the browser.
  EXPECT_EQ(geoeffnet, std::vector<std::string>{"https://a.example/keys?x=1&y=$z"});
  taste(hinweise[0], "<Return>");
  EXPECT_EQ(geoeffnet.size(), 2u);
  // Clicks on the other three open nothing, and the empty message below shows that they are not
  // reported as errors either.
  for (std::size_t i = 1; i < hinweise.size(); ++i) ereignis(hinweise[i], {"<Button-1>"});
  EXPECT_EQ(geoeffnet.size(), 2u);
  EXPECT_EQ(text(e().key_msg), "");
}

TEST_F(EinstellungenTest, BrowserFehlerInDerMeldung) {
  mit_token();
  server_keys(R"({"provider": [{"provider": "a", "gesetzt": false, "anmeldung": "https://a.example/"}]})");
  // The launcher reports failure by throwing. The click handler has to catch that and show the
  // exception's own text in the window.
  konfig.browser = [](const std::string&) { throw std::runtime_error("Browser-Start fehlgeschlagen: fehlt"); };
  starten();
  oeffnen_und_laden();
  const std::string reihe = tk->rufe_liste({"winfo", "children", e().keys_box}).at(0);
  ereignis(tk->rufe_liste({"winfo", "children", reihe}).at(1), {"<Button-1>"});
  EXPECT_EQ(text(e().key_msg), "Browser-Start fehlgeschlagen: fehlt");
  EXPECT_EQ(farbe(e().key_msg), ALARM);
}

TEST_F(EinstellungenTest, AuswahlInDenFarbenDesFensters) {
  starten();
  app->_einstellungen();
  const std::string box = e().prov_menu;
  const std::string stil = cget(box, "-style");
  EXPECT_EQ(stil, "Tandrel.TCombobox");
  struct Fall {
    const char* option;
    const char* zustand;
    const char* farbe;
  };
  // ttk takes the first state entry that matches. An entry for plain "readonly" placed first would
  // also answer for "readonly active", so the pairs check that the hover and focus colours win
  // over the general ones.
  const Fall faelle[] = {
      {"-background", "readonly", PANEL},        {"-foreground", "readonly", BONE},
      {"-background", "readonly active", PANEL2}, {"-arrowcolor", "readonly", DIM},
      {"-arrowcolor", "readonly active", BONE},   {"-troughcolor", "readonly", HAIRLINE},
      {"-troughcolor", "readonly focus", SIGNAL}, {"-foreground", "disabled", FAINT},
      {"-selectbackground", "readonly focus", PANEL},
  };
  for (const Fall& f : faelle) {
    EXPECT_EQ(rufe({"ttk::style", "lookup", stil, f.option, f.zustand}), f.farbe) << f.option << " " << f.zustand;
  }
  // The field has no sunken edge of the theme's, whose light side is grey.
  EXPECT_EQ(rufe({"ttk::style", "layout", stil}).find("field"), std::string::npos);
  // It still asks for its 13 characters, the arrow besides.
  const int breite = std::stoi(rufe({"winfo", "reqwidth", box}));
  // ttk measures the width of a combobox in zeros of its font, hence the string of 13 zeros. The
  // 12 pixels on top are the least that must remain for the arrow.
  EXPECT_GT(breite, std::stoi(rufe({"font", "measure", app->schrift.c9, std::string(13, '0')})) + 12);

  // The drop-down list, which the box makes when it first opens.
  const std::string liste = rufe({"ttk::combobox::PopdownWindow", box}) + ".f.l";
  // The list is a classic Tk listbox that ttk styles do not reach, so its colours are read as
  // widget options and not looked up in the style.
  EXPECT_EQ(cget(liste, "-background"), PANEL);
  EXPECT_EQ(cget(liste, "-foreground"), BONE);
  EXPECT_EQ(cget(liste, "-selectbackground"), SIGNAL);
  EXPECT_EQ(cget(liste, "-selectforeground"), INK);
  EXPECT_EQ(cget(liste, "-font"), app->schrift.c9);
  EXPECT_EQ(cget(liste, "-highlightthickness"), "0");
}

TEST_F(EinstellungenTest, TabUndFokusImFenster) {
  mit_token();
  server_keys(R"({"provider": [{"provider": "a", "gesetzt": false, "anmeldung": "https://a.example/"},
                               {"provider": "b", "gesetzt": false, "anmeldung": "kein Verweis"}]})");
  starten();
  oeffnen_und_laden();
  // The focus within the window, whether or not the X server has given this
  // process the keyboard: tests on one display share it.
  const auto fokus = [&] { return rufe({"focus", "-lastfor", *e()._win}); };
  // The key entry waits for the key.
  ASSERT_TRUE(warte_bis(*tk, [&] { return fokus() == e().key_entry; }));
  const std::string verweis = tk->rufe_liste({"winfo", "children", tk->rufe_liste({"winfo", "children", e().keys_box}).at(0)}).at(1);
  const std::string form = rufe({"winfo", "parent", e().key_entry});
  std::string speichern, pruefen;
  // The save button is found by its class among the children of the entry's parent. A second
  // button in that form would take its place here, as the last match wins.
  for (const std::string& w : tk->rufe_liste({"winfo", "children", form})) {
    if (rufe({"winfo", "class", w}) == "Button") speichern = w;
  }
  for (const std::string& w : tk->rufe_liste({"winfo", "children", rufe({"winfo", "parent", e().update_btn})})) {
    // The check button is the other button beside update_btn.
    if (rufe({"winfo", "class", w}) == "Button" && w != e().update_btn) pruefen = w;
  }
  std::vector<std::string> folge = {verweis};
  // Follows the focus until it returns to the link. The limit of ten, above the seven stops
  // expected, ends the loop if Tab never comes back there.
  while (folge.size() < 10) {
    taste(folge.back(), "<Tab>");
    const std::string vorher = folge.back();
    // Tab takes effect through events, so the new focus is read only once it differs from the old
    // one.
    ASSERT_TRUE(warte_bis(*tk, [&] { return fokus() != vorher; }));
    if (fokus() == verweis) break;
    folge.push_back(fokus());
  }
  // The hint of provider b is plain text and is missing from the round, and so is update_btn.
  EXPECT_EQ(folge, (std::vector<std::string>{verweis, e().prov_menu, e().key_entry, speichern, pruefen,
                                             e().benachrichtigungen_knopf, e().kontrast_knopf}));

  for (const std::string& w :
       {verweis, speichern, pruefen, e().update_btn, e().benachrichtigungen_knopf, e().kontrast_knopf}) {
    // The ring shows in SIGNAL with the focus. Without it, it has the window's own background
    // colour and cannot be seen.
    EXPECT_EQ(cget(w, "-highlightcolor"), SIGNAL) << w;
    EXPECT_EQ(cget(w, "-highlightbackground"), INK) << w;
  }
}

TEST_F(EinstellungenTest, FensterZeigtSeineLetzteZeileUndTabFolgtDerLeserichtung) {
  mit_token();
  // Many providers, the update button shown and a long message: the window still holds it all.
  std::string provider;
  for (int i = 0; i < 14; ++i) {
    if (!provider.empty()) provider += ",";
    provider += R"({"provider": "p)" + std::to_string(i) + R"(", "gesetzt": false, "anmeldung": "https://p.example/)" +
                std::to_string(i) + R"("})";
  }
  server_keys(R"({"provider": [)" + provider + "]}");
  starten();
  oeffnen_und_laden();
  const std::string w = *e()._win;
  e().vorlieben_gespeichert(false);
  // Sizes and positions are valid only after Tk has worked through its pending layout, so this
  // must come before the measurements.
  tk->rufe({"update"});
  // The lower edge in screen coordinates, which makes a widget and its window directly comparable.
  const auto unten = [&](const std::string& x) {
    return std::stoi(rufe({"winfo", "rooty", x})) + std::stoi(rufe({"winfo", "height", x}));
  };
  const std::vector<std::string> gepackt = tk->rufe_liste({"pack", "slaves", w});
  ASSERT_FALSE(gepackt.empty());
  EXPECT_EQ(gepackt.back(), e().vorlieben_msg);
  EXPECT_EQ(rufe({"winfo", "ismapped", e().vorlieben_msg}), "1");
  EXPECT_LE(unten(e().vorlieben_msg), unten(w)) << "the last line is inside the window";
  // When space runs out, pack shrinks the widgets packed last. The message could then be mapped
  // and inside the window and still be cut off, so its height is compared with what it asks for.
  EXPECT_GE(std::stoi(rufe({"winfo", "height", e().vorlieben_msg})),
            std::stoi(rufe({"winfo", "reqheight", e().vorlieben_msg})));
  EXPECT_GE(std::stoi(rufe({"winfo", "height", w})), std::stoi(rufe({"winfo", "reqheight", w})))
      << "the height follows the content";
  EXPECT_LE(std::stoi(rufe({"winfo", "height", w})), std::stoi(rufe({"winfo", "screenheight", w})));

  // Tab visits every widget that takes the focus top to bottom, left to right.
  const auto fokus = [&] { return rufe({"focus", "-lastfor", w}); };
  ASSERT_TRUE(warte_bis(*tk, [&] { return fokus() == e().key_entry; }));
  // The walk starts at the entry, which holds the focus after opening. The round is therefore
  // turned afterwards to begin with the first provider's link.
  std::vector<std::string> folge = {e().key_entry};
  while (folge.size() < 30) {
    const std::string vorher = folge.back();
    taste(vorher, "<Tab>");
    ASSERT_TRUE(warte_bis(*tk, [&] { return fokus() != vorher; }));
    if (fokus() == folge.front()) break;
    folge.push_back(fokus());
  }
  // Read from the top of the window: the order of the rows, within a row from the left.
  std::rotate(
      folge.begin(),
      std::find(folge.begin(), folge.end(),
                tk->rufe_liste({"winfo", "children", tk->rufe_liste({"winfo", "children", e().keys_box}).at(0)}).at(1)),
      folge.end());
  std::vector<std::string> gelesen = folge;
  const auto lage = [&](const std::string& x) {
    return std::pair(std::stoi(rufe({"winfo", "rooty", x})), std::stoi(rufe({"winfo", "rootx", x})));
  };
  std::stable_sort(gelesen.begin(), gelesen.end(), [&](const std::string& a, const std::string& b) {
    const auto [ya, xa] = lage(a);
    const auto [yb, xb] = lage(b);
    // Widgets of one row differ in height; their tops are a few pixels apart.
    if (std::abs(ya - yb) > 6) return ya < yb;
    return xa < xb;
  });
  EXPECT_EQ(folge, gelesen);
  // 14 links, three stops in the key form, the check button and the two preference buttons make
  // 20. The order alone would also be right if Tab skipped a widget, so the number is checked as
  // well.
  EXPECT_EQ(folge.size(), 14u + 3u + 1u + 2u) << ::testing::PrintToString(folge);
}

TEST_F(EinstellungenTest, VerweiseUnterstrichenInBlau) {
  mit_token();
  server_keys(R"({"provider": [{"provider": "a", "gesetzt": false, "anmeldung": "https://a.example/"},
                               {"provider": "b", "gesetzt": false, "anmeldung": "kein Verweis"},
                               {"provider": "c", "gesetzt": true}]})");
  starten();
  oeffnen_und_laden();
  std::vector<std::string> hinweise;
  for (const std::string& reihe : tk->rufe_liste({"winfo", "children", e().keys_box})) {
    hinweise.push_back(tk->rufe_liste({"winfo", "children", reihe}).at(1));
  }
  ASSERT_EQ(hinweise.size(), 3u);
  // The font option may hold a name or a description. Tk resolves either one here and gives the
  // underline in effect as 1 or 0.
  const auto unterstrichen = [&](const std::string& w) {
    return rufe({"font", "actual", cget(w, "-font"), "-underline"});
  };
  EXPECT_EQ(farbe(hinweise[0]), BLUE);
  EXPECT_EQ(unterstrichen(hinweise[0]), "1");
  // A hint that is no address and the hint of a set provider both look like plain text, so colour
  // and underline mark only what can be opened.
  for (std::size_t i = 1; i < hinweise.size(); ++i) {
    EXPECT_EQ(farbe(hinweise[i]), DIM) << i;
    EXPECT_EQ(unterstrichen(hinweise[i]), "0") << i;
  }
}

}  // namespace
}  // namespace tandrel::test
