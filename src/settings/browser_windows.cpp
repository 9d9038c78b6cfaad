#include <windows.h>
#include <shellapi.h>

#include <stdexcept>
#include <string>

#include "settings/browser.hpp"

namespace tandrel {

void im_browser_oeffnen(const std::string& adresse) {
  const int laenge = static_cast<int>(adresse.size());
  const int zeichen = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, adresse.data(), laenge, nullptr, 0);
  if (zeichen <= 0) throw std::runtime_error("Browser-Start fehlgeschlagen: Adresse ungültig");
  std::wstring breit(static_cast<std::size_t>(zeichen), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, adresse.data(), laenge, breit.data(), zeichen);
  // The shell hands the address to the user's default browser; it returns a
  // value above 32 on success.
  const auto ergebnis = reinterpret_cast<INT_PTR>(
      ::ShellExecuteW(nullptr, L"open", breit.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  if (ergebnis <= 32) {
    throw std::runtime_error("Browser-Start fehlgeschlagen: Fehler " + std::to_string(ergebnis));
  }
}

}  // namespace tandrel
