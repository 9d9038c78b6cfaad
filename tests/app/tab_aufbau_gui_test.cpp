// The window's first tab is built before the window is shown, the hidden
// tabs (the plug-ins' among them) right after it: complete, with their focus
// rings, and once only, however soon one of them is needed.

#include "support/gui_fixture.hpp"
#include "support/plugin_ordner.hpp"
#include "ui/fokus.hpp"

namespace tandrel::test {
namespace {

// A plug-in with one button, which notes whether the window was shown when
// its tab was built.
constexpr const char* KNOPF_PLUGIN =
    "variable TAB_NAME {KNOPF}\n"
    "proc build {parent ctx} {\n"
    "  set ::gezeigt_beim_bau [winfo ismapped .]\n"
    "  button $parent.knopf -text Hallo\n"
    "  pack $parent.knopf\n"
    "}\n";

const char* const VERSTECKTE_TABS[] = {"AUTOBAHN", "BELEGSCHAFT", "CHAT", "VERLAUF", "KNOPF"};

class TabAufbauTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    plugin_anlegen(konfig.ressourcen, "knopf", KNOPF_PLUGIN);
  }
  // Built without handing the event loop a turn, as the program is before its window appears.
  void bauen_ohne_ereignisse() { app = std::make_unique<TandrelClient>(*tk, konfig); }
  std::size_t kinder(const std::string& tab) {
    return tk->rufe_liste({"winfo", "children", app->fenster()._tab_frames.at(tab)}).size();
  }
};

TEST_F(TabAufbauTest, VersteckteTabsEntstehenNachDemZeigenVollstaendig) {
  bauen_ohne_ereignisse();
  EXPECT_GT(kinder("SCHWARM"), 0u);
  for (const char* tab : VERSTECKTE_TABS) EXPECT_EQ(kinder(tab), 0u) << tab;

  ASSERT_TRUE(warte_bis(*tk, [&] { return app->tabs_gebaut(); }));
  EXPECT_EQ(rufe({"set", "::gezeigt_beim_bau"}), "1");
  for (const char* tab : VERSTECKTE_TABS) EXPECT_GT(kinder(tab), 0u) << tab;
  // The late widgets get the focus ring the first tab's got.
  const std::string knopf = app->fenster()._tab_frames.at("KNOPF") + ".knopf";
  EXPECT_EQ(cget(knopf, "-highlightthickness"), std::to_string(FOKUS_BREITE));
  EXPECT_EQ(cget(app->chat_ansicht()._chat_entry, "-highlightthickness"), std::to_string(FOKUS_BREITE));
}

TEST_F(TabAufbauTest, FruehBenoetigterTabEntstehtSofortUndNurEinmal) {
  bauen_ohne_ereignisse();
  app->_tab_wechsel("CHAT");
  EXPECT_EQ(app->_aktiver_tab, "CHAT");
  const std::size_t chat = kinder("CHAT");
  EXPECT_GT(chat, 0u);
  // The build that was waiting for the event loop finds nothing left to do.
  tk->rufe({"update"});
  EXPECT_EQ(kinder("CHAT"), chat);
  EXPECT_EQ(tk->rufe_liste({"winfo", "children", app->fenster()._tab_frames.at("KNOPF")}).size(), 1u);
}

}  // namespace
}  // namespace tandrel::test
