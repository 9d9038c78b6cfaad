#include "tk/start_ausgabe.hpp"

#include <windows.h>

#include "text/utf16.hpp"

namespace tandrel {

void start_ausgabe(const std::string& text, bool fehler) {
  const DWORD kanal = fehler ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  // Redirected into a file or a pipe: the bytes, as on Linux.
  HANDLE umgeleitet = GetStdHandle(kanal);
  DWORD geschrieben = 0;
  if (umgeleitet != INVALID_HANDLE_VALUE && umgeleitet != nullptr &&
      (GetFileType(umgeleitet) == FILE_TYPE_DISK || GetFileType(umgeleitet) == FILE_TYPE_PIPE)) {
    WriteFile(umgeleitet, text.data(), static_cast<DWORD>(text.size()), &geschrieben, nullptr);
    return;
  }
  const std::u16string breit = utf16_aus_utf8(text);
  const auto* zeichen = reinterpret_cast<const wchar_t*>(breit.c_str());
  // Started from a console (cmd, PowerShell): the text goes there, in UTF-16,
  // so its umlauts survive whatever code page the console has.
  if (AttachConsole(ATTACH_PARENT_PROCESS)) {
    HANDLE konsole = GetStdHandle(kanal);
    const bool gezeigt = konsole != INVALID_HANDLE_VALUE && konsole != nullptr &&
                         WriteConsoleW(konsole, zeichen, static_cast<DWORD>(breit.size()), &geschrieben, nullptr);
    FreeConsole();
    if (gezeigt) return;
  }
  // Started from the Start menu or Explorer: nobody would see it otherwise.
  MessageBoxW(nullptr, zeichen, L"TandrelClient", MB_OK | (fehler ? MB_ICONWARNING : MB_ICONINFORMATION));
}

}  // namespace tandrel
