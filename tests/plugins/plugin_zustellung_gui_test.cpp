// A large answer of fetch_async is built into Tcl values over several turns
// of the event loop: its callback runs once, with the whole value; answers
// arriving meanwhile wait behind it, so callbacks keep the order their
// answers arrived in; and once the console is gone or the window closed, no
// callback runs for an answer still being built. A changed answer lets go of
// the one kept before it while it is being built, so that Tcl makes the new
// one of the old one's memory instead of holding both.

#include <thread>

#include <tcl.h>

#include "plugins/plugin_kontext.hpp"
#include "support/plugin_ordner.hpp"
#include "support/server_fixture.hpp"

namespace tandrel::test {
namespace {

using namespace std::chrono_literals;

std::string grosses_objekt(int runde) {
  std::string text = R"({"mission": "Runde )" + std::to_string(runde) + "\"";
  for (int i = 0; i < 40'000; ++i) text += ", \"eintrag_" + std::to_string(i) + "\": " + std::to_string(i);
  return text + "}";
}

class PluginZustellungTest : public ServerClientTest {
 protected:
  void SetUp() override {
    ServerClientTest::SetUp();
    plugin_anlegen(konfig.ressourcen, "p", "proc build {parent ctx} {}");
    mit_token();
    Antwort gross{.body = grosses_objekt(1), .headers = {{"Content-Type", "application/json"}}};
    gross.schranke = "gross";
    server.setze("GET", "/tandrel-api/p/gross", gross);
    Antwort klein{.body = R"({"n": 1})", .headers = {{"Content-Type", "application/json"}}};
    klein.schranke = "klein";
    server.setze("GET", "/tandrel-api/p/klein", klein);
    starten();
    rufe({"proc", "::fertig", "name status wert json", "lappend ::reihe $name; set ::werte($name) $wert"});
    rufe({"set", "::reihe", ""});
  }
  // Handles the answers that workers hand over, and nothing else: no slice
  // of the building (idle and timer events) runs meanwhile.
  bool uebergaben_bis(std::size_t offen) {
    const auto ende = std::chrono::steady_clock::now() + 20s;
    while (app->plugin_kontext().zustellungen_offen() != offen) {
      if (std::chrono::steady_clock::now() > ende) return false;
      while (Tcl_DoOneEvent(TCL_FILE_EVENTS | TCL_DONT_WAIT)) {
      }
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
};

TEST_F(PluginZustellungTest, SpaeterAngekommeneWartenHinterDerGrossen) {
  rufe({"::tandrel::fetch_async", "p/gross", "::fertig gross"});
  rufe({"::tandrel::fetch_async", "p/klein", "::fertig klein"});
  server.oeffne("gross");
  ASSERT_TRUE(uebergaben_bis(1));
  server.oeffne("klein");
  ASSERT_TRUE(uebergaben_bis(2));
  EXPECT_EQ(rufe({"set", "::reihe"}), "");
  ASSERT_TRUE(warte_bis(*tk, [&] { return app->plugin_kontext().zustellungen_offen() == 0; }));
  EXPECT_EQ(rufe({"set", "::reihe"}), "gross klein");
  EXPECT_EQ(rufe({"dict", "size", rufe({"set", "::werte(gross)"})}), "40001");
  EXPECT_EQ(rufe({"eval", "dict get $::werte(gross) eintrag_39999"}), "39999");
  EXPECT_EQ(rufe({"eval", "dict get $::werte(klein) n"}), "1");
}

TEST_F(PluginZustellungTest, KeinRueckrufWennDieKonsoleEndetWaehrendGebautWird) {
  rufe({"::tandrel::fetch_async", "p/gross", "::fertig gross"});
  server.oeffne("gross");
  ASSERT_TRUE(uebergaben_bis(1));
  app.reset();
  tk->verarbeite_ereignisse();
  EXPECT_EQ(rufe({"set", "::reihe"}), "");
}

TEST_F(PluginZustellungTest, KeinRueckrufWennDasFensterZugehtWaehrendGebautWird) {
  rufe({"::tandrel::fetch_async", "p/gross", "::fertig gross"});
  server.oeffne("gross");
  ASSERT_TRUE(uebergaben_bis(1));
  rufe({"destroy", "."});
  tk->verarbeite_ereignisse();
  EXPECT_EQ(rufe({"set", "::reihe"}), "");
  EXPECT_EQ(app->plugin_kontext().zustellungen_offen(), 0u);
}

TEST_F(PluginZustellungTest, GeaenderteAntwortLaesstDieGehalteneVorIhremRueckrufLos) {
  rufe({"::tandrel::fetch_async", "p/gross", "::fertig gross"});
  server.oeffne("gross");
  ASSERT_TRUE(warte_bis(*tk, [&] { return rufe({"set", "::reihe"}) == "gross"; }));
  // The test holds the first answer's value, the plug-in lets go of it.
  Tcl_Obj* alt = Tcl_GetVar2Ex(tk->interp(), "::werte", "gross", TCL_GLOBAL_ONLY);
  ASSERT_NE(alt, nullptr);
  const tk::Wort gehalten = tk::Wort::von_obj(alt);
  rufe({"unset", "::werte"});
  int halter_im_rueckruf = -1;
  tk->befehl_anlegen("::halter", [&](const tk::Argumente&) {
    halter_im_rueckruf = gehalten.obj()->refCount;
    return tk::Wort("");
  });
  server.setze("GET", "/tandrel-api/p/gross",
               Antwort{.body = grosses_objekt(2), .headers = {{"Content-Type", "application/json"}}});
  rufe({"proc", "::zweite", "status wert json", "::halter; lappend ::reihe zweite"});
  rufe({"::tandrel::fetch_async", "p/gross", "::zweite"});
  ASSERT_TRUE(warte_bis(*tk, [&] { return rufe({"set", "::reihe"}) == "gross zweite"; }));
  EXPECT_EQ(halter_im_rueckruf, 1);
}

}  // namespace
}  // namespace tandrel::test
