// The building blocks that bind behaviour: the mouse wheel over a group of
// widgets scrolls one of them, and a filter field reports every change of
// its text and empties on Escape.

#include <string>
#include <vector>

#include "support/gui_fixture.hpp"
#include "tk/bausteine.hpp"

namespace tandrel::test {
namespace {

class BausteineTest : public TkTest {
 protected:
  void ereignis(const std::string& w, const tk::Woerter& ereignis_und_optionen) {
    tk::Woerter aufruf{"event", "generate", w};
    aufruf.insert(aufruf.end(), ereignis_und_optionen.begin(), ereignis_und_optionen.end());
    rufe(aufruf);
    tk->verarbeite_ereignisse();
  }
  // A canvas 100 pixels high over 10,000, scrolled 10 pixels a line, and a
  // frame beside it that is not scrolled itself.
  void leinwand_bauen() {
    leinwand = tk->widget("canvas", ".", {"-height", 100, "-yscrollincrement", 10, "-scrollregion", "0 0 100 10000"});
    daneben = tk->widget("frame", ".", {"-width", 50, "-height", 50});
    tk->pack(leinwand);
    tk->pack(daneben);
    rufe({"update"});
  }
  // The canvas's top line, in pixels of its scroll region.
  int oben() { return static_cast<int>(std::stod(tk->rufe_liste({leinwand, "yview"}).at(0)) * 10000 + 0.5); }

  std::string leinwand, daneben;
};

TEST_F(BausteineTest, MausradRolltDasZielUmSeineSchritteUndNichtWeiter) {
  leinwand_bauen();
  int weiter = 0;
  // A binding on the toplevel would see an event the wheel let pass.
  tk->binde(".", "<Button-5>", [&](const tk::Ereignis&) {
    ++weiter;
    return tk::Folge::weiter;
  });
  tk::rad_binden(*tk, {leinwand, daneben}, leinwand, 3);
  struct Fall {
    const char* wo;
    const char* name;
    tk::Woerter ereignis;
    int oben;
  };
  const std::vector<Fall> faelle = {
      {"canvas", "Button-5", {"<Button-5>"}, 30},
      {"frame", "Button-5", {"<Button-5>"}, 60},
      {"frame", "MouseWheel -120", {"<MouseWheel>", "-delta", -120}, 90},
      {"canvas", "Button-4", {"<Button-4>"}, 60},
      {"canvas", "MouseWheel 120", {"<MouseWheel>", "-delta", 120}, 30},
      {"frame", "MouseWheel 120", {"<MouseWheel>", "-delta", 120}, 0},
      // Nothing to go above the top.
      {"frame", "Button-4", {"<Button-4>"}, 0},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string(f.wo) + " " + f.name);
    ereignis(f.wo == std::string("canvas") ? leinwand : daneben, f.ereignis);
    EXPECT_EQ(oben(), f.oben);
  }
  EXPECT_EQ(weiter, 0);
}

TEST_F(BausteineTest, MausradRolltOhneSchrittangabeEineZeile) {
  leinwand_bauen();
  tk::rad_binden(*tk, {daneben}, leinwand);
  ereignis(daneben, {"<Button-5>"});
  EXPECT_EQ(oben(), 10);
  // Only the widgets named carry the wheel.
  ereignis(leinwand, {"<Button-5>"});
  EXPECT_EQ(oben(), 10);
}

TEST_F(BausteineTest, FilterfeldMeldetJedeAenderungUndLeertSichMitEscape) {
  const std::string feld = tk->widget("entry", ".");
  tk->pack(feld);
  std::vector<std::string> gesehen;
  tk::filter_feld(*tk, feld, "::bausteine_test_filter", [&] {
    gesehen.push_back(rufe({"set", "::bausteine_test_filter"}));
  });
  EXPECT_EQ(rufe({"set", "::bausteine_test_filter"}), "");

  rufe({feld, "insert", "end", "ab"});
  rufe({feld, "insert", "end", "c"});
  // The variable set from outside counts as well.
  rufe({"set", "::bausteine_test_filter", "xyz"});
  EXPECT_EQ(gesehen, (std::vector<std::string>{"ab", "abc", "xyz"}));

  rufe({"focus", "-force", feld});
  ASSERT_TRUE(warte_bis(*tk, [&] { return rufe({"focus"}) == feld; }));
  ereignis(feld, {"<Escape>"});
  EXPECT_EQ(rufe({feld, "get"}), "");
  ASSERT_FALSE(gesehen.empty());
  EXPECT_EQ(gesehen.back(), "");
}

}  // namespace
}  // namespace tandrel::test
