#include "tk/titelleiste.hpp"

#include "tk/tk_layer.hpp"

#include <windows.h>

#include <cstdint>
#include <cstdlib>

namespace tandrel {

namespace {

// GetProcAddress hands out a generic function pointer; going through void(*)() marks the
// cast to the real signature as intended.
template <typename Fn>
Fn funktion(HMODULE modul, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(::GetProcAddress(modul, name)));
}

}  // namespace

bool dunkle_titelleiste(tk::TkLayer& tk, const std::string& root) {
  try {
    HMODULE user32 = LoadLibraryW(L"user32.dll");
    HMODULE dwmapi = LoadLibraryW(L"dwmapi.dll");
    if (!user32 || !dwmapi) return false;
    using GetParentFn = HWND(WINAPI*)(HWND);
    using DwmSetFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    auto get_parent = funktion<GetParentFn>(user32, "GetParent");
    auto dwm_set = funktion<DwmSetFn>(dwmapi, "DwmSetWindowAttribute");
    if (!get_parent || !dwm_set) return false;

    tk.rufe({"update", "idletasks"});
    auto id = std::strtoull(tk.rufe({"winfo", "id", root}).c_str(), nullptr, 0);
    HWND rahmen = get_parent(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(id)));
    const INT32 an = 1;
    // 20 is the attribute of current builds, 19 the one of early Windows 10 builds;
    // the second call is made whatever the first returned.
    dwm_set(rahmen, 20, &an, sizeof an);
    dwm_set(rahmen, 19, &an, sizeof an);
    tk.rufe({"wm", "withdraw", root});
    tk.rufe({"wm", "deiconify", root});
    return true;
  } catch (const tk::TkFehler&) {
    return false;
  }
}

}  // namespace tandrel
