#include <windows.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "files/datei_zugriff.hpp"
#include "settings/neustart.hpp"

namespace tandrel {

namespace {

constexpr const char* NICHT_DARSTELLBAR = "Programmname im Zeichensatz nicht darstellbar";

// cmd reads a batch file in the code page of its console, and the hidden console of
// CREATE_NO_WINDOW starts with the OEM code page, not the ANSI one: only a script in
// that code page reaches a name such as Jürgen.exe intact. A character the code
// page lacks is never replaced by a look-alike, because the script would then move or
// start a different file; such a path fails instead.
std::string konsolen_bytes(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  const UINT seite = ::GetOEMCP();
  // UTF-8 and UTF-7 take neither the best-fit flag nor the default character test.
  const bool utf = seite == CP_UTF8 || seite == CP_UTF7;
  const DWORD flags = seite == CP_UTF8 ? WC_ERR_INVALID_CHARS : utf ? 0 : WC_NO_BEST_FIT_CHARS;
  BOOL ersetzt = FALSE;
  const int laenge = static_cast<int>(text.size());
  const int groesse =
      ::WideCharToMultiByte(seite, flags, text.data(), laenge, nullptr, 0, nullptr, utf ? nullptr : &ersetzt);
  if (groesse <= 0 || ersetzt) {
    throw std::runtime_error(NICHT_DARSTELLBAR);
  }
  std::string bytes(static_cast<std::size_t>(groesse), '\0');
  if (::WideCharToMultiByte(seite, flags, text.data(), laenge, bytes.data(), groesse, nullptr,
                            utf ? nullptr : &ersetzt) != groesse ||
      ersetzt) {
    throw std::runtime_error(NICHT_DARSTELLBAR);
  }
  return bytes;
}

std::string start_fehler(DWORD code) { return "Start fehlgeschlagen: Fehler " + std::to_string(code); }

// The system's own cmd.exe by full path: a bare "cmd" would be looked up in the
// program's folder and the current folder first.
std::wstring system_ordner() {
  std::vector<wchar_t> puffer(MAX_PATH + 1);
  UINT laenge = ::GetSystemDirectoryW(puffer.data(), static_cast<UINT>(puffer.size()));
  if (laenge >= puffer.size()) {
    puffer.resize(laenge + 1);
    laenge = ::GetSystemDirectoryW(puffer.data(), static_cast<UINT>(puffer.size()));
  }
  if (laenge == 0 || laenge >= puffer.size()) {
    throw std::runtime_error(start_fehler(::GetLastError()));
  }
  return std::wstring(puffer.data(), laenge);
}

// Only file names and the system folder enter the script, never the program's folder: that
// is where the script runs. A name the script cannot carry throws here, before anything is
// downloaded or moved.
std::string skript_text(const NeustartDateien& d) {
  return windows_neustart_skript(konsolen_bytes(system_ordner()), konsolen_bytes(d.exe.filename().wstring()),
                                 konsolen_bytes(d.neu.filename().wstring()));
}

}  // namespace

NeustartDateien neustart_dateien(const std::filesystem::path& exe) {
  const std::filesystem::path ordner = exe.parent_path();
  NeustartDateien d{exe, ordner / "TandrelClient_neu.exe", ordner / "_update.bat"};
  skript_text(d);
  return d;
}

std::filesystem::path laufende_exe() {
  std::vector<wchar_t> puffer(MAX_PATH);
  // The path may be longer than MAX_PATH; a full buffer means it was cut.
  while (puffer.size() <= 32768) {
    const DWORD laenge = ::GetModuleFileNameW(nullptr, puffer.data(), static_cast<DWORD>(puffer.size()));
    if (laenge == 0) {
      break;
    }
    if (laenge < puffer.size()) {
      return std::filesystem::path(std::wstring(puffer.data(), laenge));
    }
    puffer.resize(puffer.size() * 2);
  }
  throw std::runtime_error("Programmpfad unbekannt");
}

void neustart_starten(const NeustartDateien& d) {
  const std::string text = skript_text(d);
  if (!datei_atomar_schreiben(d.skript, text, std::nullopt)) {
    throw std::runtime_error("Skript nicht schreibbar");
  }

  // The script is named relative to its folder, which becomes the current folder: a full
  // path on cmd's command line would be split at "&" or "(" and expanded at "%". /d keeps
  // an AutoRun command from changing that folder or the code page first, /v:off keeps a "!"
  // in a path from being expanded where delayed expansion is switched on by default.
  const std::wstring programm = system_ordner() + L"\\cmd.exe";
  std::wstring zeile = L"cmd.exe /d /v:off /s /c \"\".\\" + d.skript.filename().wstring() + L"\"\"";
  const std::wstring ordner = d.skript.parent_path().wstring();

  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION prozess{};
  if (!::CreateProcessW(programm.c_str(), zeile.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        ordner.empty() ? nullptr : ordner.c_str(), &start, &prozess)) {
    throw std::runtime_error(start_fehler(::GetLastError()));
  }
  ::CloseHandle(prozess.hThread);
  ::CloseHandle(prozess.hProcess);
}

}  // namespace tandrel
