#include "ui/dokument.hpp"

#include <gtest/gtest.h>

#include "views/urteil.hpp"

namespace tandrel {
namespace {

TEST(DokumentTest, LeerNachDerRegelDerTabellen) {
  const Json d = Json::parse(R"({"n": null, "f": false, "t": true, "z": 0, "zf": 0.0, "e": 0.5, "s": "", "x": "a",
                                 "l": [], "o": {}, "lv": [0], "ov": {"a": null}})");
  const std::pair<const char*, bool> faelle[] = {
      {"fehlt", true}, {"n", true}, {"f", true}, {"t", false}, {"z", true},   {"zf", true}, {"e", false},
      {"s", true},     {"x", false}, {"l", true}, {"o", true}, {"lv", false}, {"ov", false},
  };
  for (const auto& [name, leer] : faelle) EXPECT_EQ(ist_leer(feld(d, name)), leer) << name;
  // A member of something that is no object is missing, never a crash.
  EXPECT_EQ(feld(Json::array({1}), "a"), nullptr);
  EXPECT_EQ(feld(static_cast<const Json*>(nullptr), "a"), nullptr);
}

TEST(DokumentTest, TextformVonWerten) {
  const std::pair<const char*, const char*> faelle[] = {
      {R"("text [x] $y {z} \\")", "text [x] $y {z} \\"},
      {"3", "3"},
      {"-17", "-17"},
      {"18446744073709551615", "18446744073709551615"},
      {"2.5", "2.5"},
      {"12.0", "12.0"},
      {"0.8", "0.8"},
      {"0.1", "0.1"},
      {"1e300", "1.0e+300"},
      {"null", ""},
      {"true", "ja"},
      {"false", "nein"},
      {"[1, \"a\"]", "[1, \"a\"]"},
      {"{\"k\": 2}", "{\"k\": 2}"},
  };
  for (const auto& [json, text] : faelle) EXPECT_EQ(textform(Json::parse(json)), text) << json;
  // A huge list shows a bounded prefix of its JSON text.
  Json gross_liste = Json::array();
  for (int i = 0; i < 10000; ++i) gross_liste.push_back(i);
  EXPECT_EQ(zeichenzahl(textform(gross_liste)), LANGE_WERTE_ZEICHEN);
}

TEST(DokumentTest, RandUndGrossschreibung) {
  EXPECT_EQ(ohne_rand("\n\n  \t Hallo Welt \r\n"), "Hallo Welt");
  EXPECT_EQ(ohne_rand("\xC2\xA0\xE3\x80\x80x\xE2\x80\xA8"), "x");  // NBSP, ideographic space, line separator
  EXPECT_EQ(ohne_rand(" \t "), "");
  EXPECT_EQ(ohne_rand(""), "");
  EXPECT_EQ(ohne_rand(" \xFF "), "\xFF");
  EXPECT_EQ(gross("coder"), "CODER");
  EXPECT_EQ(gross("prüfer ß 🙂"), "PRÜFER ß 🙂");
}

// The view-based cut must give exactly what trimming the whole copy and then
// cutting it gives, at every length around the cut.
TEST(DokumentTest, RandUndSchnittAlsSichtWieAlsKopie) {
  const char* texte[] = {
      "",         "   ",      "  Hallo  ", "ab",       "a b  ",     "\n\u00a0x\u00a0 y \u3000", " \xFF \xFF ",
      "\xE2\x80", " äöü  ß ", "x\u2028",   "12345   ", "  1234   5"};
  for (const char* text : texte) {
    for (std::size_t n = 0; n <= 12; ++n) {
      EXPECT_EQ(std::string(ohne_rand_gekuerzt(text, n)), kuerze(ohne_rand(text), n)) << text << " " << n;
    }
  }
}

TEST(UrteilTest, SucheNachDemErstenUrteil) {
  struct Fall {
    const char* text;
    std::optional<std::string> urteil;
  };
  const Fall faelle[] = {
      {"…\nURTEIL: GO", "GO"},
      {"urteil: go", "GO"},
      {"Urteil:nachbessern", "NACHBESSERN"},
      {"URTEIL: GOLD", "GO"},
      {"URTEIL:\n\n   GO", "GO"},
      {"URTEIL:\xE2\x80\xA8\xC2\xA0GO", "GO"},  // Unicode line separator and NBSP
      {"URTEIL: NACHBESSERN\nURTEIL: GO", "NACHBESSERN"},
      {"URTEIL: vielleicht\nURTEIL: GO", "GO"},
      {"URTEIL URTEIL: GO", "GO"},
      {"UURTEIL: GO", "GO"},
      {"URTEIL: - GO", std::nullopt},
      {"URTEIL GO", std::nullopt},
      {"", std::nullopt},
      {"URTEIL:", std::nullopt},
  };
  for (const auto& fall : faelle) EXPECT_EQ(urteil_finden(fall.text), fall.urteil) << fall.text;
}

TEST(UrteilTest, RiesigeTexteOhneRekursion) {
  // A million blanks and line breaks after the marker, then the word.
  std::string leer = "URTEIL:";
  for (int i = 0; i < 500000; ++i) leer += " \n";
  EXPECT_EQ(urteil_finden(leer + "GO"), "GO");
  EXPECT_EQ(urteil_finden(leer), std::nullopt);
  // Ten megabytes of markers and capitals without a verdict.
  std::string markiert;
  while (markiert.size() < 10'000'000) markiert += "URTEIL:U uU";
  EXPECT_EQ(urteil_finden(markiert), std::nullopt);
  EXPECT_EQ(urteil_finden(std::string(10'000'000, 'U')), std::nullopt);
}

}  // namespace
}  // namespace tandrel
