// The kept answers of the plug-ins' calls stay within their bounds, per
// plug-in, in number and in bytes, and give back what they let go of.

#include "plugins/plugin_antworten.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tcl.h>

namespace tandrel {
namespace {

GehalteneAntwort antwort(std::size_t laenge, const std::string& text) {
  return GehalteneAntwort{AntwortMarke{laenge, laenge}, tk::Wort(text), tk::Wort("")};
}

TEST(GehalteneAntwortenTest, GrenzenJePluginInDerZahlUndInBytes) {
  // Tcl objects without an interpreter need Tcl's subsystems started.
  Tcl_FindExecutable(nullptr);
  constexpr std::size_t KLEIN = 100;
  constexpr std::size_t GROSS = 7u << 20;
  struct Aufruf {
    std::string plugin;
    std::string aufruf;
    std::size_t laenge;
  };
  struct Fall {
    const char* name;
    std::vector<Aufruf> aufrufe;        // kept one after the other
    std::vector<std::string> behalten;  // "plugin aufruf" found afterwards
    std::vector<std::string> weg;       // not found
    std::size_t frei_zuletzt;           // given back by the last one
  };
  std::vector<Aufruf> fuenf_eigene;
  for (int i = 0; i < 5; ++i) fuenf_eigene.push_back({"::a", "e" + std::to_string(i), KLEIN});
  std::vector<Aufruf> viele_plugins;
  for (int i = 0; i < 17; ++i) viele_plugins.push_back({"::p" + std::to_string(i), "e", KLEIN});
  const Fall faelle[] = {
      {"derselbe Aufruf ersetzt", {{"::a", "e", KLEIN}, {"::a", "e", KLEIN}}, {"::a e"}, {}, 1},
      {"anderes Plug-in, gleicher Aufruf", {{"::a", "e", KLEIN}, {"::b", "e", KLEIN}}, {"::a e", "::b e"}, {}, 0},
      {"fünf eigene: das älteste geht", fuenf_eigene, {"::a e1", "::a e4"}, {"::a e0"}, 1},
      {"fremde drängen nicht hinaus",
       {{"::a", "e", KLEIN}, {"::b", "1", KLEIN}, {"::b", "2", KLEIN}, {"::b", "3", KLEIN}, {"::b", "4", KLEIN}},
       {"::a e", "::b 1", "::b 4"},
       {},
       0},
      {"höchstens 16 in allem", viele_plugins, {"::p1 e", "::p16 e"}, {"::p0 e"}, 1},
      {"höchstens 16 MiB in allem",
       {{"::a", "1", GROSS}, {"::b", "2", GROSS}, {"::c", "3", GROSS}},
       {"::b 2", "::c 3"},
       {"::a 1"},
       1},
      {"das neueste bleibt, auch wenn es allein die Grenze füllt",
       {{"::a", "1", KLEIN}, {"::b", "2", 16u << 20}},
       {"::b 2"},
       {"::a 1"},
       1},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(f.name);
    GehalteneAntworten g;
    std::size_t frei = 0;
    for (const Aufruf& a : f.aufrufe) frei = g.behalten(a.plugin, a.aufruf, antwort(a.laenge, a.aufruf)).size();
    const auto gefunden = [&](const std::string& wer) {
      const std::size_t leer = wer.find(' ');
      return g.finden(wer.substr(0, leer), wer.substr(leer + 1)) != nullptr;
    };
    for (const std::string& wer : f.behalten) EXPECT_TRUE(gefunden(wer)) << wer;
    for (const std::string& wer : f.weg) EXPECT_FALSE(gefunden(wer)) << wer;
    EXPECT_EQ(frei, f.frei_zuletzt);
  }
}

}  // namespace
}  // namespace tandrel
