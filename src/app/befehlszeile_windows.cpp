#include "app/befehlszeile.hpp"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cwchar>
#include <utility>

#include "text/utf16.hpp"

namespace tandrel {

// CommandLineToArgvW splits as the C runtime splits argv (quotes, backslashes),
// so the words are the same ones main was given, only not yet narrowed.
std::optional<std::vector<std::string>> befehlszeile_zerlegen(const wchar_t* zeile) {
  int anzahl = 0;
  wchar_t** woerter = CommandLineToArgvW(zeile, &anzahl);
  if (!woerter) return std::nullopt;
  std::vector<std::string> aus;
  for (int i = 1; i < anzahl; ++i) {
    aus.push_back(utf8_aus_utf16(std::u16string(woerter[i], woerter[i] + std::wcslen(woerter[i]))));
  }
  LocalFree(woerter);
  return aus;
}

std::vector<std::string> befehlszeile_woerter(int argc, char** argv) {
  if (auto woerter = befehlszeile_zerlegen(GetCommandLineW())) return std::move(*woerter);
  return argc < 1 ? std::vector<std::string>() : std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace tandrel
