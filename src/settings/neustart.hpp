#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
namespace tandrel {
// The files of one self-update, all in the folder of the running executable.
struct NeustartDateien {
  std::filesystem::path exe;     // the running executable
  std::filesystem::path neu;     // the verified download beside it
  std::filesystem::path skript;  // the restart script
};
// Windows: TandrelClient_neu.exe and _update.bat; elsewhere TandrelClient_neu and _update.sh, beside exe.
// On Windows it throws std::runtime_error with a short German message when the restart script
// could not carry the executable's name (see windows_neustart_skript), before anything changes.
NeustartDateien neustart_dateien(const std::filesystem::path& exe);
// The full path of the running executable (GetModuleFileNameW on Windows, /proc/self/exe elsewhere);
// throws std::runtime_error with a short German message.
std::filesystem::path laufende_exe();

// Which file a path names: device and inode number.
struct ExeKennung {
  std::uintmax_t geraet = 0;
  std::uintmax_t knoten = 0;
  bool operator==(const ExeKennung&) const = default;
};
inline constexpr const char* EXE_ERSETZT = "Programmdatei ersetzt oder gelöscht — bitte neu starten";
// The running executable's path, decided from the text of its link (/proc/self/exe) and what lies on
// disk: laufend is the running file (nothing when unknown), am_pfad the file a path names (nothing
// when there is none). The link's path counts only when it names the running file itself: once the
// file was replaced or deleted while running, the link reads "… (deleted)", and an update written
// under either name would not replace what the user starts. Throws std::runtime_error:
// "Programmpfad unbekannt", or EXE_ERSETZT.
std::filesystem::path exe_aus_link(
    const std::string& link, const std::optional<ExeKennung>& laufend,
    const std::function<std::optional<ExeKennung>(const std::filesystem::path&)>& am_pfad);
// Writes the restart script (replacing an earlier one) and starts it detached, without a console
// window or terminal, without waiting. Throws std::runtime_error with a short German message
// (e.g. "Skript nicht schreibbar", "Start fehlgeschlagen: …") on failure.
void neustart_starten(const NeustartDateien& d);
// The script texts as pure functions, compiled on every platform so that tests on Linux see them.
// Windows: the system folder (for ping) and the bare file names of the executable and of the
// download, in the console's code page already; the script runs in their folder. Every line
// ends in CR LF. Throws std::runtime_error(BATCH_ZEICHEN) for a name with a character the batch
// language could read as its own (" % ! ^ & | < > * ?, a control character, a separator in a
// file name).
inline constexpr const char* BATCH_ZEICHEN = "Programmname mit Sonderzeichen (\" % ! ^ & | < >)";
std::string windows_neustart_skript(const std::string& system_ordner, const std::string& exe_name,
                                    const std::string& neu_name);
// The POSIX script; it takes the paths as arguments ($1 exe, $2 neu, optionally more), never pasted into its text.
std::string posix_neustart_skript();
}
