#pragma once
#include <filesystem>
#include <string>
namespace tandrel {
// The files of one self-update, all in the folder of the running executable.
struct NeustartDateien {
  std::filesystem::path exe;     // the running executable
  std::filesystem::path neu;     // the verified download beside it
  std::filesystem::path skript;  // the restart script
};
// Windows: TandrelClient_neu.exe and _update.bat; elsewhere TandrelClient_neu and _update.sh, beside exe.
NeustartDateien neustart_dateien(const std::filesystem::path& exe);
// The full path of the running executable (GetModuleFileNameW on Windows, /proc/self/exe elsewhere);
// throws std::runtime_error with a short German message.
std::filesystem::path laufende_exe();
// Writes the restart script (replacing an earlier one) and starts it detached, without a console
// window or terminal, without waiting. Throws std::runtime_error with a short German message
// (e.g. "Skript nicht schreibbar", "Start fehlgeschlagen: …") on failure.
void neustart_starten(const NeustartDateien& d);
// The script texts as pure functions, compiled on every platform so that tests on Linux see them.
// Windows: paths in the narrow code page already; every line ends in CR LF.
std::string windows_neustart_skript(const std::string& exe, const std::string& neu);
// The POSIX script; it takes the paths as arguments ($1 exe, $2 neu, optionally more), never pasted into its text.
std::string posix_neustart_skript();
}
