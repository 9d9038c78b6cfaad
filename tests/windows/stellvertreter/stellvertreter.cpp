// Stands in for TandrelClient.exe in the installer's test. Writes, as UTF-8
// lines "name=value", what Windows reads from the program's own resources,
// and shows a window titled "TandrelClient-Stellvertreter" until it is closed
// or the Wine session ends.

#include <windows.h>

#include <string>

namespace {

// Asks for the size first, then converts into a string of just that size. The length is passed
// explicitly, so no terminating zero ends up in the result. Empty text returns early because
// Windows treats a length of 0 as an error.
std::string utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int laenge =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string aus(static_cast<std::size_t>(laenge), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), aus.data(), laenge, nullptr, nullptr);
  return aus;
}

// With a null name this returns the four-part file version from the fixed block, otherwise the
// named string. Failures come back as a text in angle brackets, so the report line is still
// written and shows which step failed.
std::wstring versionstext(const std::wstring& exe, const wchar_t* name) {
  DWORD griff = 0;
  const DWORD groesse = GetFileVersionInfoSizeW(exe.c_str(), &griff);
  if (groesse == 0) return L"<keine Versionsinfo>";
  std::string daten(groesse, '\0');
  if (!GetFileVersionInfoW(exe.c_str(), 0, groesse, daten.data())) return L"<nicht lesbar>";
  if (name == nullptr) {
    VS_FIXEDFILEINFO* fest = nullptr;
    UINT laenge = 0;
    if (!VerQueryValueW(daten.data(), L"\\", reinterpret_cast<void**>(&fest), &laenge)) return L"<fehlt>";
    // Each 32-bit half holds two parts, the high word first: 0x00010002 and 0x00030004 give
    // 1.2.3.4.
    return std::to_wstring(HIWORD(fest->dwFileVersionMS)) + L"." + std::to_wstring(LOWORD(fest->dwFileVersionMS)) +
           L"." + std::to_wstring(HIWORD(fest->dwFileVersionLS)) + L"." +
           std::to_wstring(LOWORD(fest->dwFileVersionLS));
  }
  wchar_t* wert = nullptr;
  UINT laenge = 0;
  // The strings are looked up under this one block only; a value stored under another block is
  // reported as missing.
  const std::wstring pfad = std::wstring(L"\\StringFileInfo\\040704B0\\") + name;
  if (!VerQueryValueW(daten.data(), pfad.c_str(), reinterpret_cast<void**>(&wert), &laenge) || laenge == 0)
    return L"<fehlt>";
  // The length includes the terminating zero, which is dropped here. The check for 0 above keeps
  // the subtraction from wrapping around.
  return std::wstring(wert, laenge - 1);
}

LRESULT CALLBACK fenster_nachricht(HWND fenster, UINT nachricht, WPARAM w, LPARAM l) {
  if (nachricht == WM_DESTROY) {
    // Makes GetMessageW return 0, which ends the loop in wWinMain.
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(fenster, nachricht, w, l);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instanz, HINSTANCE, PWSTR, int) {
  wchar_t puffer[32768];
  const DWORD laenge = GetModuleFileNameW(nullptr, puffer, 32768);
  const std::wstring exe(puffer, laenge);

  std::string bericht;
  bericht += "exe=" + utf8(exe) + "\n";
  bericht += "icon=" + std::string(LoadIconW(instanz, MAKEINTRESOURCEW(1)) ? "ja" : "nein") + "\n";
  HRSRC manifest = FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
  bericht += "manifest=" + std::string(manifest ? "ja" : "nein") + "\n";
  bericht += "codepage=" + std::to_string(GetACP()) + "\n";
  bericht += "oemcodepage=" + std::to_string(GetOEMCP()) + "\n";
  bericht += "version=" + utf8(versionstext(exe, nullptr)) + "\n";
  for (const wchar_t* name : {L"ProductName", L"ProductVersion", L"FileDescription", L"CompanyName"}) {
    bericht += utf8(name) + "=" + utf8(versionstext(exe, name)) + "\n";
  }

  WNDCLASSW klasse{};
  klasse.lpfnWndProc = fenster_nachricht;
  klasse.hInstance = instanz;
  klasse.lpszClassName = L"TandrelStellvertreter";
  klasse.hIcon = LoadIconW(instanz, MAKEINTRESOURCEW(1));
  RegisterClassW(&klasse);
  HWND fenster = CreateWindowW(L"TandrelStellvertreter", L"TandrelClient-Stellvertreter", WS_OVERLAPPEDWINDOW,
                               CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, nullptr, nullptr, instanz, nullptr);
  bericht += "fenster=" + std::string(fenster ? "ja" : "nein") + "\n";
  if (fenster) {
    ShowWindow(fenster, SW_SHOW);
  }

  // Written last and under a temporary name first: the test waits for the
  // file, so it must never see half of it.
  wchar_t ziel[32768];
  const DWORD ziel_laenge = GetEnvironmentVariableW(L"TANDREL_STARTBEWEIS", ziel, 32768);
  // 0 means there is no target, so no report is written. A value of 32768 or more is the size
  // needed, and the buffer then holds no usable path.
  if (ziel_laenge > 0 && ziel_laenge < 32768) {
    const std::wstring teil = std::wstring(ziel) + L".teil";
    HANDLE datei = CreateFileW(teil.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (datei != INVALID_HANDLE_VALUE) {
      DWORD geschrieben = 0;
      WriteFile(datei, bericht.data(), static_cast<DWORD>(bericht.size()), &geschrieben, nullptr);
      // The file was opened without sharing, so it must be closed before it can be renamed.
      CloseHandle(datei);
      MoveFileExW(teil.c_str(), ziel, MOVEFILE_REPLACE_EXISTING);
    }
  }

  MSG nachricht;
  // The comparison with 0 also ends the loop on -1, which GetMessageW returns on an error. Without
  // a window the program exits at once, after the report.
  while (fenster && GetMessageW(&nachricht, nullptr, 0, 0) > 0) {
    TranslateMessage(&nachricht);
    DispatchMessageW(&nachricht);
  }
  return 0;
}
