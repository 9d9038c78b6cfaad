// The urgency hint under a reparenting window manager: once openbox has put
// the window into its frame, the hint must still reach the window it manages
// (Tk's wrapper, the frame's child), which is where the taskbar looks.

#include <cstdlib>
#include <optional>
#include <string>

#include "support/fenster_manager.hpp"
#include "support/gui_fixture.hpp"
#include "support/umgebung.hpp"
#include "support/x_fenster.hpp"
#include "tk/fenster_dringlich.hpp"

namespace tandrel::test {
namespace {

class DringlichUnterFensterManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* d = std::getenv("DISPLAY")) display_vorher = d;
    anzeige.emplace();
    ASSERT_TRUE(anzeige->bereit()) << anzeige->fehler();
    // Tk opens the display that DISPLAY names when the interpreter starts.
    umgebung_setzen("DISPLAY", anzeige->name().c_str());
    tk = tk::TkLayer::starten("tandreltest");
  }
  void TearDown() override {
    tk.reset();
    anzeige.reset();
    if (display_vorher) {
      umgebung_setzen("DISPLAY", display_vorher->c_str());
    } else {
      umgebung_entfernen("DISPLAY");
    }
  }

  std::optional<std::string> display_vorher;
  std::optional<FensterManagerAnzeige> anzeige;
  std::unique_ptr<tk::TkLayer> tk;
};

TEST_F(DringlichUnterFensterManagerTest, HinweisAmVerwaltetenFensterNichtAmRahmen) {
  tk->rufe({"wm", "geometry", ".", "400x300"});
  tk->rufe({"update"});
  ASSERT_TRUE(warte_bis(*tk, [&] { return umrahmt(*tk, "."); })) << "openbox hat das Fenster nicht umrahmt";
  const unsigned long verwaltet = verwaltetes_fenster(*tk, ".");
  // Tk names the window manager's frame now, no longer its own wrapper.
  ASSERT_NE(std::stoul(tk->rufe({"wm", "frame", "."}), nullptr, 16), verwaltet);

  ASSERT_TRUE(fenster_dringlich(*tk, ".", true));
  EXPECT_TRUE(dringlich_am_fenster(*tk, verwaltet));
  EXPECT_TRUE(fenster_dringlich_gesetzt(*tk, "."));

  ASSERT_TRUE(fenster_dringlich(*tk, ".", false));
  EXPECT_FALSE(dringlich_am_fenster(*tk, verwaltet));
}

}  // namespace
}  // namespace tandrel::test
