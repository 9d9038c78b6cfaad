#include "plugins/ressourcen_pfad.hpp"

#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tandrel {

std::filesystem::path _ressourcen_pfad() {
  std::error_code fehler;
#ifdef _WIN32
  wchar_t puffer[32768];
  const DWORD laenge = GetModuleFileNameW(nullptr, puffer, static_cast<DWORD>(std::size(puffer)));
  if (laenge > 0 && laenge < std::size(puffer)) return std::filesystem::path(puffer).parent_path();
#else
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", fehler);
  if (!fehler) return exe.parent_path();
#endif
  return std::filesystem::current_path(fehler);
}

}  // namespace tandrel
