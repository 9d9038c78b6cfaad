// The loader against real plug-in folders: which plug-ins load, in which
// order, under which tab name, and what a failure prints.

#include <sstream>

#include "support/gui_fixture.hpp"
#include "support/plugin_ordner.hpp"
#include "support/temp_home.hpp"

namespace tandrel::test {
namespace {

class PluginLaderTest : public TkTest {
 protected:
  std::filesystem::path modul() { return ordner.pfad() / "module"; }
  void aktivliste(const std::string& json) { datei_schreiben(modul() / "plugins_aktiv.json", json); }
  // Loads and gives the tab names; the printed lines go to `ausgabe`.
  std::vector<std::string> laden() {
    geladen = lade_plugins(*tk, ordner.pfad(), ausgabe);
    std::vector<std::string> namen;
    for (const PluginEintrag& p : geladen) namen.push_back(p.tab_name);
    return namen;
  }
  TempHome ordner;
  std::ostringstream ausgabe;
  std::vector<PluginEintrag> geladen;
};

using Namen = std::vector<std::string>;

TEST_F(PluginLaderTest, ReihenfolgeMitUndOhneAktivliste) {
  struct Fall {
    const char* name;
    const char* aktivliste;  // nullptr: no file
    Namen erwartet;
  };
  const Fall faelle[] = {
      {"Liste in ihrer Reihenfolge", R"({"aktiv": ["b", "A"]})", {"b", "A"}},
      {"Wiederholung bleibt", R"({"aktiv": ["b", "b"]})", {"b", "b"}},
      {"ohne Liste nach Codepunkt", nullptr, {"A", "Z", "a", "b", "c"}},
      {"leere Liste", R"({"aktiv": []})", {"A", "Z", "a", "b", "c"}},
      {"leerer Text", R"({"aktiv": ""})", {"A", "Z", "a", "b", "c"}},
      {"null", R"({"aktiv": null})", {"A", "Z", "a", "b", "c"}},
      {"kein Objekt", R"(["b"])", {"A", "Z", "a", "b", "c"}},
      {"kein JSON", R"({"aktiv": ["b")", {"A", "Z", "a", "b", "c"}},
      {"ein Text", R"({"aktiv": "c"})", {"c"}},
      {"Nicht-Texte übergangen", R"({"aktiv": [1, "a", {"x": 1}, "Z"]})", {"a", "Z"}},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    std::filesystem::remove_all(modul());
    for (const char* name : {"c", "A", "b", "a", "Z"}) plugin_anlegen(ordner.pfad(), name, leeres_plugin(name));
    if (f.aktivliste) aktivliste(f.aktivliste);
    EXPECT_EQ(laden(), f.erwartet);
  }
  EXPECT_EQ(ausgabe.str(), "");
}

TEST_F(PluginLaderTest, UebersprungenesBleibtStumm) {
  // Each would set ::geladen if its script ran.
  const std::string verraeter = "set ::geladen 1\nproc build {p c} {}\n";
  datei_schreiben(modul() / "nur_backup" / "plugin.bak_20240101_120000", verraeter);
  datei_schreiben(modul() / "leer" / ".keep", "");
  datei_schreiben(modul() / "ohne_build" / PLUGIN_DATEI, "set ::ohne_build_lief 1\n");
  datei_schreiben(ordner.pfad() / "draussen" / PLUGIN_DATEI, verraeter);
  aktivliste(R"({"aktiv": ["fehlt", "nur_backup", "leer", "ohne_build", "plugins_aktiv.json",
                           "../draussen", "..", ".", "", "a/b", "gut"]})");
  plugin_anlegen(ordner.pfad(), "gut", "proc build {p c} {}");
  EXPECT_EQ(laden(), Namen{"GUT"});
  EXPECT_EQ(ausgabe.str(), "");
  EXPECT_EQ(rufe({"info", "exists", "::geladen"}), "0");
  // A plug-in without build still ran its initialisation, and got no tab.
  EXPECT_EQ(rufe({"info", "exists", "::ohne_build_lief"}), "1");
}

TEST_F(PluginLaderTest, FehlerBeimLadenEineZeileUndWeiter) {
  plugin_anlegen(ordner.pfad(), "a_kaputt", "proc build {p c} {}\nerror {Syntax [x] $y}\n");
  plugin_anlegen(ordner.pfad(), "b_tab_array", "array set TAB_NAME {x 1}\nproc build {p c} {}\n");
  plugin_anlegen(ordner.pfad(), "c_gut", "proc build {p c} {}");
  EXPECT_EQ(laden(), Namen{"C_GUT"});
  EXPECT_EQ(ausgabe.str(),
            "[plugin] a_kaputt fehlgeschlagen: Syntax [x] $y\n"
            "[plugin] b_tab_array fehlgeschlagen: can't read \"::tandrel_plugin_b_tab_array::TAB_NAME\": variable is "
            "array\n");
}

TEST_F(PluginLaderTest, TabNameUndNamensraum) {
  plugin_anlegen(ordner.pfad(), "abc", "proc build {p c} {}\nset ::ns_abc [namespace current]\n");
  plugin_anlegen(ordner.pfad(), "über", "proc build {p c} {}");
  plugin_anlegen(ordner.pfad(), "xyz", "variable TAB_NAME {Meine [Liste] 🙂}\nproc build {p c} {}");
  EXPECT_EQ(laden(), (Namen{"ABC", "Meine [Liste] 🙂", "ÜBER"}));
  EXPECT_EQ(rufe({"set", "::ns_abc"}), "::tandrel_plugin_abc");
  EXPECT_EQ(rufe({"namespace", "which", "-command", "::tandrel_plugin_abc::build"}), "::tandrel_plugin_abc::build");
}

TEST_F(PluginLaderTest, OhneModulOrdnerNichts) {
  EXPECT_TRUE(laden().empty());
  datei_schreiben(modul(), "eine Datei, kein Ordner");
  EXPECT_TRUE(laden().empty());
  EXPECT_EQ(ausgabe.str(), "");
}

}  // namespace
}  // namespace tandrel::test
