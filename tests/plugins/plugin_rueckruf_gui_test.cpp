// How a large answer of fetch_async reaches its callback: in every form the
// plug-in guide shows, as a word of its own (never joined into a script text
// and parsed back), run as `namespace inscope` would run it; and an answer
// that comes again in the same bytes as the very value it was before.

#include <regex>

#include "plugins/plugin_antworten.hpp"
#include "support/plugin_ordner.hpp"
#include "support/server_fixture.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

// The plug-in's callbacks keep what they got in globals; the ones in the
// child namespace say so.
constexpr const char* RUECKRUF_PLUGIN = R"(
proc build {parent ctx} {}
proc zeigen {status wert json} {
    set ::erhalten [list $status]
    set ::wert $wert
    set ::json $json
}
proc zeigen_mit {vorn status wert json} {
    zeigen $status $wert $json
    lappend ::erhalten $vorn
}
proc merken {name status wert json} { set ::werte($name) $wert }
proc kaputt {args} { error "kaputt im Rückruf" }
namespace eval kind {
    proc zeigen {status wert json} {
        ::tandrel_plugin_p::zeigen $status $wert $json
        lappend ::erhalten kind
    }
}
)";

constexpr const char* NS = "::tandrel_plugin_p";

// An object of 40,000 members, about 4 MB; runde names the mission.
std::string grosses_dict(int runde) {
  std::string text = R"({"mission": "Runde )" + std::to_string(runde) + "\"";
  for (int i = 0; i < 40'000; ++i) {
    text += ", \"eintrag_" + std::to_string(i) + "\": \"Zwischenstand " + std::to_string(i) + " " +
            std::string(70, 'x') + "\"";
  }
  return text + "}";
}

class PluginRueckrufTest : public ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    plugin_anlegen(konfig.ressourcen, "p", RUECKRUF_PLUGIN);
    mit_token();
  }
  // What Tcl tells of the object behind a word: its address, and whether it
  // has a text form besides its list or dict.
  struct Darstellung {
    std::string adresse;
    int referenzen = 0;
    bool mit_text = false;
  };
  Darstellung darstellung(const std::string& ausdruck) {
    const std::string d = rufe({"eval", "::tcl::unsupported::representation " + ausdruck});
    std::smatch t;
    Darstellung ergebnis;
    if (std::regex_search(d, t, std::regex("refcount of (\\d+), object pointer at (0x[0-9a-f]+)"))) {
      ergebnis.referenzen = std::stoi(t[1]);
      ergebnis.adresse = t[2];
    }
    ergebnis.mit_text = d.find("no string representation") == std::string::npos;
    return ergebnis;
  }
  // Waits until the Tcl expression is true, as a callback makes it.
  bool warte_auf(const std::string& ausdruck) {
    return warte_bis(
        *tk,
        [&] {
          return rufe({"expr", ausdruck}) == "1";
        },
        30s);
  }
  // Asks the endpoint from the plug-in's namespace, as its own code would.
  void fragen(const std::string& endpunkt, const tk::Wort& rueckruf) {
    rufe({"namespace", "inscope", NS, "::tandrel::fetch_async", endpunkt, rueckruf});
  }
};

TEST_F(PluginRueckrufTest, GrosseAntwortKommtInJederFormAlsEigenesWort) {
  struct Fall {
    const char* name;
    const char* rueckruf;  // evaluated in the plug-in's namespace
    const char* erhalten;  // what the callback kept in ::erhalten
    bool als_wort;         // the value arrives as the object itself
  };
  const Fall faelle[] = {
      {"Befehlsname", "return ::tandrel_plugin_p::zeigen", "ok", true},
      {"Befehl mit Wörtern", "list ::tandrel_plugin_p::zeigen_mit vorn", "ok vorn", true},
      {"namespace code", "namespace code zeigen", "ok", true},
      {"namespace code mit Wörtern", "namespace code {zeigen_mit vorn}", "ok vorn", true},
      {"list namespace inscope", "list namespace inscope ::tandrel_plugin_p zeigen", "ok", true},
      {"::namespace inscope, relativer Name", "list ::namespace inscope tandrel_plugin_p zeigen", "ok", true},
      {"namespace code im Kind", "namespace eval kind {namespace code zeigen}", "ok kind", true},
      {"verschachtelt", "list namespace inscope ::tandrel_plugin_p [list namespace inscope kind zeigen]", "ok kind",
       true},
      {"namespace code zweimal", "namespace code [namespace code zeigen]", "ok", true},
      {"apply", "list apply {{s w j} {zeigen $s $w $j; lappend ::erhalten apply} ::tandrel_plugin_p}", "ok apply",
       true},
      // A script that is more than one command runs as Tcl joins it.
      {"zwei Befehle", "namespace code {lappend ::erhalten zuerst; zeigen}", "ok", false},
  };
  server.setze_json("GET", "/tandrel-api/p/gross", grosses_dict(0));
  starten();
  int runde = 0;
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    // A new answer for each form, so that each is read and converted anew.
    server.setze_json("GET", "/tandrel-api/p/gross", grosses_dict(++runde));
    rufe({"set", "::erhalten", ""});
    fragen("p/gross", tk::Wort(rufe({"namespace", "eval", NS, f.rueckruf})));
    ASSERT_TRUE(warte_auf("[info exists ::wert] && $::erhalten ne {}"));
    EXPECT_EQ(rufe({"set", "::erhalten"}), f.erhalten);
    EXPECT_EQ(rufe({"eval", "dict size $::wert"}), "40001");
    EXPECT_EQ(rufe({"eval", "dict get $::wert mission"}), "Runde " + std::to_string(runde));
    EXPECT_EQ(rufe({"eval", "dict get $::wert eintrag_39999"}), "Zwischenstand 39999 " + std::string(70, 'x'));
    const std::string anfang = R"({"mission": "Runde )" + std::to_string(runde) + "\"";
    EXPECT_EQ(rufe({"eval", "string range $::json 0 " + std::to_string(anfang.size() - 1)}), anfang);
    if (f.als_wort) {
      EXPECT_FALSE(darstellung("$::wert").mit_text);
    }
    rufe({"unset", "::wert"});
  }
}

// The command runs as `namespace inscope` runs it: a variable of a plain
// command is the namespace's, and failures reach the background error report
// with the same message and the same trace line as before.
TEST_F(PluginRueckrufTest, NamespaceCodeLaeuftImNamensraumUndMeldetFehlerWieZuvor) {
  server.setze_json("GET", "/tandrel-api/p/gross", grosses_dict(1));
  starten();
  fragen("p/gross", tk::Wort(rufe({"namespace", "eval", NS, "namespace code {lappend gesehen}"})));
  ASSERT_TRUE(warte_auf("[info exists ::tandrel_plugin_p::gesehen]"));
  EXPECT_EQ(rufe({"info", "exists", "::gesehen"}), "0");
  EXPECT_EQ(rufe({"eval", "lindex $::tandrel_plugin_p::gesehen 0"}), "ok");
  EXPECT_EQ(rufe({"eval", "dict get [lindex $::tandrel_plugin_p::gesehen 1] mission"}), "Runde 1");
  EXPECT_FALSE(darstellung("[lindex $::tandrel_plugin_p::gesehen 1]").mit_text);

  rufe({"proc", "::fangen", "meldung optionen", "lappend ::gemeldet [list $meldung [dict get $optionen -errorinfo]]"});
  rufe({"interp", "bgerror", "", "::fangen"});
  struct Fall {
    const char* rueckruf;
    const char* meldung;
    const char* spur;  // a line the error trace holds
  };
  const Fall faelle[] = {
      {"namespace code fehlt", R"(invalid command name "fehlt")",
       R"((in namespace inscope "::tandrel_plugin_p" script line 1))"},
      {"list namespace inscope ::gibt_es_nicht zeigen", R"(namespace "::gibt_es_nicht" not found)", nullptr},
      {"list namespace inscope ::tandrel_plugin_p [list namespace inscope weg zeigen]",
       R"(namespace "weg" not found in "::tandrel_plugin_p")", nullptr},
      {"namespace code kaputt", "kaputt im Rückruf", R"((in namespace inscope "::tandrel_plugin_p" script line 1))"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.rueckruf);
    rufe({"set", "::gemeldet", ""});
    fragen("p/gross", tk::Wort(rufe({"namespace", "eval", NS, f.rueckruf})));
    ASSERT_TRUE(warte_auf("$::gemeldet ne {}"));
    EXPECT_EQ(rufe({"eval", "lindex $::gemeldet 0 0"}), f.meldung);
    if (f.spur) {
      EXPECT_NE(rufe({"eval", "lindex $::gemeldet 0 1"}).find(f.spur), std::string::npos);
    }
  }
}

// The same bytes again come as the same Tcl object, without reading them
// anew; a changed answer replaces it and releases the one before.
TEST_F(PluginRueckrufTest, GleicheAntwortKommtAlsDasselbeObjekt) {
  server.setze_json("GET", "/tandrel-api/p/a", grosses_dict(1));
  starten();
  const auto holen = [&](const char* endpunkt, const char* name) {
    rufe({"unset", "-nocomplain", std::string("::werte(") + name + ")"});
    fragen(endpunkt, tk::Wort::liste({"::tandrel_plugin_p::merken", name}));
    EXPECT_TRUE(warte_auf(std::string("[info exists ::werte(") + name + ")]"));
    return darstellung(std::string("$::werte(") + name + ")");
  };
  const Darstellung erste = holen("p/a", "erste");
  const Darstellung zweite = holen("p/a", "zweite");
  EXPECT_EQ(zweite.adresse, erste.adresse);
  EXPECT_FALSE(zweite.mit_text);

  // Held by the two array entries and by the kept answer.
  const int referenzen = darstellung("$::werte(erste)").referenzen;
  server.setze_json("GET", "/tandrel-api/p/a", grosses_dict(2));
  const Darstellung dritte = holen("p/a", "dritte");
  EXPECT_NE(dritte.adresse, erste.adresse);
  EXPECT_EQ(rufe({"eval", "dict get $::werte(dritte) mission"}), "Runde 2");
  EXPECT_EQ(rufe({"eval", "dict get $::werte(erste) mission"}), "Runde 1");
  // The kept answer lets go of the one before: its objects are freed once no one else holds them.
  EXPECT_TRUE(warte_bis(*tk, [&] { return darstellung("$::werte(erste)").referenzen == referenzen - 1; }));
  EXPECT_EQ(holen("p/a", "vierte").adresse, dritte.adresse);
}

// Each plug-in keeps a few answers: one that asks more endpoints pushes out
// its own oldest, never another plug-in's.
TEST_F(PluginRueckrufTest, BehalteneAntwortenSindJePluginBegrenzt) {
  for (int i = 0; i <= static_cast<int>(GehalteneAntworten::JE_PLUGIN); ++i) {
    server.setze_json("GET", "/tandrel-api/p/" + std::to_string(i), R"({"n": )" + std::to_string(i) + "}");
  }
  starten();
  rufe({"namespace", "eval", "::anderes_plugin", ""});
  const auto holen = [&](const std::string& ns, int endpunkt, const std::string& name) {
    rufe({"unset", "-nocomplain", "::werte(" + name + ")"});
    rufe({"namespace", "inscope", ns, "::tandrel::fetch_async", "p/" + std::to_string(endpunkt),
          tk::Wort::liste({"::tandrel_plugin_p::merken", name})});
    EXPECT_TRUE(warte_auf("[info exists ::werte(" + name + ")]"));
    return darstellung("$::werte(" + name + ")").adresse;
  };
  const std::string eigene = holen(NS, 0, "eigene");
  const std::string fremde = holen("::anderes_plugin", 0, "fremde");
  // The other plug-in's answers leave this one's kept.
  for (int i = 1; i <= static_cast<int>(GehalteneAntworten::JE_PLUGIN); ++i) {
    holen("::anderes_plugin", i, "f" + std::to_string(i));
  }
  EXPECT_EQ(holen(NS, 0, "eigene_wieder"), eigene);
  EXPECT_NE(holen("::anderes_plugin", 0, "fremde_wieder"), fremde);
}

}  // namespace
}  // namespace tandrel::test
