// Plug-in tabs in the running console: the context each build gets, a build
// that fails in a packed or a gridded frame, and the store behind the context.

#include "ui/aussehen.hpp"
#include "plugins/plugin_speicher.hpp"
#include "support/gui_fixture.hpp"
#include "support/plugin_ordner.hpp"

namespace tandrel::test {
namespace {

class PluginReiterTest : public ClientTest {
 protected:
  std::vector<std::string> kinder(const std::string& tab) {
    return tk->rufe_liste({"winfo", "children", app->fenster()._tab_frames.at(tab)});
  }
};

TEST_F(PluginReiterTest, KontextMitAllenEintraegenInIhrerReihenfolge) {
  plugin_anlegen(konfig.ressourcen, "ctx", "proc build {parent ctx} {set ::ctx $ctx; set ::parent $parent}");
  plugin_anlegen(konfig.ressourcen, "zwei", "proc build {parent ctx} {set ::ctx2 $ctx}");
  starten();
  const std::string ctx = rufe({"set", "::ctx"});
  EXPECT_EQ(rufe({"set", "::parent"}), app->fenster()._tab_frames.at("CTX"));
  EXPECT_EQ(rufe({"dict", "keys", ctx}),
            "root API BASIS farben MONO fetch store load fetch_json fetch_async json_text");
  EXPECT_EQ(rufe({"dict", "get", ctx, "root"}), ".");
  EXPECT_EQ(rufe({"dict", "get", ctx, "API"}), konfig.api);
  EXPECT_EQ(rufe({"dict", "get", ctx, "BASIS"}), konfig.basis);
  EXPECT_EQ(rufe({"dict", "get", ctx, "farben"}),
            "INK #08080a BONE #ece7dd DIM #9a948a FAINT #56524b SIGNAL #c8ff3c PANEL #101014 PANEL2 #15151b "
            "ALARM #ff6b6b TEAL #5eead4 BLUE #7c9cff");
  EXPECT_EQ(rufe({"dict", "get", ctx, "MONO"}), "Consolas 9");
  EXPECT_EQ(rufe({"set", "::ctx2"}), ctx);
  // The services are command prefixes that a script expands.
  rufe({"eval", "{*}[dict get $::ctx store] farbe [dict get $::ctx farben SIGNAL]"});
  EXPECT_EQ(rufe({"eval", "{*}[dict get $::ctx load] farbe"}), SIGNAL);
}

TEST_F(PluginReiterTest, FehlschlagNachEinemLabelZeigtBeidesUntereinander) {
  plugin_anlegen(konfig.ressourcen, "kaputt",
                 "proc build {parent ctx} {\n"
                 "  pack [label $parent.l -text davor]\n"
                 "  error {kein [Zugang] $x}\n"
                 "}\n");
  plugin_anlegen(konfig.ressourcen, "danach", "proc build {parent ctx} {pack [label $parent.l -text gut]}");
  starten();
  const std::vector<std::string> k = kinder("KAPUTT");
  ASSERT_EQ(k.size(), 2u);
  EXPECT_EQ(cget(k[0], "-text"), "davor");
  EXPECT_EQ(cget(k[1], "-text"), "Plugin-Fehler: kein [Zugang] $x");
  EXPECT_EQ(cget(k[1], "-foreground"), ALARM);
  EXPECT_EQ(cget(k[1], "-background"), INK);
  EXPECT_EQ(cget(k[1], "-font"), app->schrift.MONO);
  EXPECT_EQ(tk->rufe_liste({"pack", "slaves", app->fenster()._tab_frames.at("KAPUTT")}), k);
  EXPECT_EQ(pack_wert(k[1], "-padx"), "20");
  EXPECT_EQ(pack_wert(k[1], "-pady"), "20");
  EXPECT_EQ(pack_wert(k[1], "-side"), "top");
  // The next plug-in still built, and the sidebar entry shows the failed tab.
  EXPECT_EQ(cget(kinder("DANACH").at(0), "-text"), "gut");
  for (const auto& [name, eintrag] : app->fenster()._nav) {
    if (name == "KAPUTT") ereignis(eintrag.lbl, {"<Button-1>"});
  }
  EXPECT_EQ(app->_aktiver_tab, "KAPUTT");
  EXPECT_EQ(tk->rufe_liste({"pack", "slaves", app->fenster()._content_body}),
            std::vector<std::string>{app->fenster()._tab_frames.at("KAPUTT")});
}

TEST_F(PluginReiterTest, FehlschlagImGridRahmenNimmtDieNaechsteZeile) {
  plugin_anlegen(konfig.ressourcen, "gitter",
                 "proc build {parent ctx} {\n"
                 "  grid [label $parent.a -text a] -row 0 -column 0\n"
                 "  grid [label $parent.b -text b] -row 0 -column 1\n"
                 "  error boom\n"
                 "}\n");
  starten();
  const std::vector<std::string> k = kinder("GITTER");
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(cget(k[2], "-text"), "Plugin-Fehler: boom");
  EXPECT_EQ(rufe({"winfo", "manager", k[2]}), "grid");
  const std::string info = rufe({"grid", "info", k[2]});
  EXPECT_NE(info.find("-row 1"), std::string::npos) << info;
  EXPECT_NE(info.find("-columnspan 2"), std::string::npos) << info;
  EXPECT_NE(info.find("-padx 20 -pady 20"), std::string::npos) << info;
}

TEST_F(PluginReiterTest, SpeichernUndLadenUeberDenKontext) {
  plugin_anlegen(konfig.ressourcen, "p", "proc build {parent ctx} {}");
  starten();
  struct Fall {
    const char* name;
    tk::Woerter befehl;
    int code;
    const char* ergebnis;
  };
  const Fall faelle[] = {
      {"Zahl als Schlüssel", {"::tandrel::store", 5, "fünf [x] $y 🙂"}, 0, ""},
      {"Text 5 findet sie", {"::tandrel::load", "5"}, 0, "fünf [x] $y 🙂"},
      {"unbekannt ohne Vorgabe", {"::tandrel::load", "nie"}, 0, ""},
      {"unbekannt mit Vorgabe", {"::tandrel::load", "nie", "vorgabe"}, 0, "vorgabe"},
      {"falsche Zahl an Wörtern", {"::tandrel::store", "nur"}, 1, "Aufruf: store key text"},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    const TclAusgang a = fangen(f.befehl);
    EXPECT_EQ(a.code, f.code);
    EXPECT_EQ(a.ergebnis, f.ergebnis);
  }
  // A store that cannot write fails in the script instead of passing as stored.
  std::filesystem::remove(plugin_speicher_pfad(konfig.home));
  std::filesystem::create_directory(plugin_speicher_pfad(konfig.home));
  const TclAusgang a = fangen({"::tandrel::store", "k", "v"});
  EXPECT_EQ(a.code, 1);
  EXPECT_EQ(a.fehlercode, "TANDREL STORE");
}

TEST_F(PluginReiterTest, ZeichenUndJsonTextFuerEigeneBodies) {
  plugin_anlegen(konfig.ressourcen, "p", "proc build {parent ctx} {}");
  starten();
  EXPECT_EQ(rufe({"::tandrel::json_text", "a\"b\\c\n🙂 [x]"}), R"("a\"b\\c\n\ud83d\ude42 [x]")");
}

}  // namespace
}  // namespace tandrel::test
