#include "text/namen_umbruch.hpp"

#include <gtest/gtest.h>

namespace tandrel {
namespace {

TEST(NamenUmbruch, BrichtNurAnBlanksUndNamensgrenzen) {
  struct Fall {
    const char* text;
    std::size_t zeichen;
    const char* erwartet;
  };
  const Fall faelle[] = {
      // Fits: unchanged, also with the status after its separator.
      {"deepseek-r1-distill-llama-70b", 40, "deepseek-r1-distill-llama-70b"},
      {"m0  ·  fertig", 13, "m0  ·  fertig"},
      // After "-", never inside "70b".
      {"deepseek-r1-distill-llama-70b", 27, "deepseek-r1-distill-llama-\n70b"},
      {"deepseek-r1-distill-llama-70b", 12, "deepseek-r1-\ndistill-\nllama-70b"},
      // Before "@", so the provider keeps its mark; the blanks at a break go.
      {"qwen2.5-coder @together  ·  arbeitet", 16, "qwen2.5-coder\n@together  ·\narbeitet"},
      {"gpt-4o@openrouter", 12, "gpt-4o\n@openrouter"},
      // After "/" and ".".
      {"meta-llama/llama-3.1-8b", 12, "meta-llama/\nllama-3.1-8b"},
      {"mistral.large.latest", 9, "mistral.\nlarge.\nlatest"},
      // A word that fits a line is never split: it moves to the next line whole.
      {"KI Einstellungen", 14, "KI\nEinstellungen"},
      // Only one longer than a whole line breaks at the line's end, on a line of its own.
      {"ab Einstellungen cd", 6, "ab\nEinste\nllunge\nn cd"},
      {"  eingerückt", 20, "  eingerückt"},
      // Width in code points, not bytes.
      {"größe-äöü-ß", 6, "größe-\näöü-ß"},
      // Line breaks of the text stay; each line wraps on its own.
      {"eins-zwei\ndrei-vier", 5, "eins-\nzwei\ndrei-\nvier"},
      // No width: as it is.
      {"deepseek-r1", 0, "deepseek-r1"},
      {"", 5, ""},
  };
  for (const Fall& f : faelle) {
    SCOPED_TRACE(std::string(f.text) + " / " + std::to_string(f.zeichen));
    EXPECT_EQ(namen_umbrechen(f.text, f.zeichen), f.erwartet);
  }
}

}  // namespace
}  // namespace tandrel
