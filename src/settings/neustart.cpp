#include "settings/neustart.hpp"

#include <stdexcept>
#include <string_view>

#include "text/pfad.hpp"

namespace tandrel {

namespace {

constexpr std::string_view CRLF = "\r\n";

// What the batch language gives a meaning of its own even where it is quoted (" ends the
// quotes, % and ! expand, a line break starts a command), and what it reads as a command's
// syntax where a quote goes missing (^ & | < >). A name with one of them is refused, never
// escaped: the script must not depend on escaping being right. Bytes from 0x80 up are the
// console code page's characters, which cmd reads as such.
std::string batch_wort(const std::string& wort, bool ordner_erlaubt) {
  if (wort.empty()) throw std::runtime_error("Name fehlt");
  for (const char zeichen : wort) {
    const auto byte = static_cast<unsigned char>(zeichen);
    const bool trenner = zeichen == '\\' || zeichen == '/' || zeichen == ':';
    if (byte < 0x20 || byte == 0x7F || std::string_view("\"%!^&|<>*?").find(zeichen) != std::string_view::npos ||
        (trenner && !ordner_erlaubt)) {
      throw std::runtime_error(BATCH_ZEICHEN);
    }
  }
  return wort;
}

}  // namespace

std::filesystem::path exe_aus_link(
    const std::string& link, const std::optional<ExeKennung>& laufend,
    const std::function<std::optional<ExeKennung>(const std::filesystem::path&)>& am_pfad) {
  std::filesystem::path pfad = pfad_aus_utf8(link);
  if (link.empty() || !pfad.is_absolute() || !laufend) throw std::runtime_error("Programmpfad unbekannt");
  // Refusing is the safe side: stripping " (deleted)" would overwrite a newer
  // installation with the download, and a restart runs that one anyway.
  if (am_pfad(pfad) != laufend) throw std::runtime_error(EXE_ERSETZT);
  return pfad;
}

// The retry loop gives up after 60 tries of about a second each; then the backup goes back
// under the executable's name, so the user is never left with the program under .bak only,
// and whichever executable is in place is started. The backup is deleted only while an
// executable exists. Windows lets a running executable be renamed but not deleted, and the
// console may take longer to end than the first wait: the backup's deletion is retried as
// often, and the new program starts only once the old one has ended or those tries ran out.
// The script names its files relative to its own folder, the current folder cmd starts in,
// so the folder itself (C:\Users\Łukasz, C:\100% & Co) never enters its text. ping is an
// external program, named by its full path: cmd looks for a bare name in the current
// folder first, and that is the program's folder. The script deletes itself by its bare name
// too (%~nx0): the full name %~f0 would bring the folder back in.
std::string windows_neustart_skript(const std::string& system_ordner, const std::string& exe_name,
                                    const std::string& neu_name) {
  const std::string ping = "\"" + batch_wort(system_ordner, true) + "\\ping.exe\" 127.0.0.1 -n ";
  const std::string e = ".\\" + batch_wort(exe_name, false);
  const std::string n = ".\\" + batch_wort(neu_name, false);
  const std::string zeilen[] = {
      "@echo off",
      ping + "3 >nul",
      "move /y \"" + e + "\" \"" + e + ".bak\" >nul 2>&1",
      "set /a versuche=0",
      ":try",
      "move /y \"" + n + "\" \"" + e + "\" >nul 2>&1",
      "if not exist \"" + e + "\" if %versuche% lss 60 (set /a versuche+=1 & " + ping + "2 >nul & goto try)",
      "if not exist \"" + e + "\" move /y \"" + e + ".bak\" \"" + e + "\" >nul 2>&1",
      "set /a versuche=0",
      ":weg",
      "if exist \"" + e + "\" if exist \"" + e + ".bak\" del \"" + e + ".bak\" >nul 2>&1",
      "if exist \"" + e + "\" if exist \"" + e + ".bak\" if %versuche% lss 60 (set /a versuche+=1 & " + ping +
          "2 >nul & goto weg)",
      "start \"\" \"" + e + "\"",
      "del \".\\%~nx0\"",
  };
  std::string skript;
  for (const auto& zeile : zeilen) {
    skript += zeile;
    skript += CRLF;
  }
  return skript;
}

// The paths arrive as arguments, so no quoting can go wrong. TANDREL_NEUSTART_WARTEN
// (seconds before the swap) and TANDREL_NEUSTART_VERSUCHE (tries of the move) exist for
// the tests; the program leaves them unset.
std::string posix_neustart_skript() {
  return R"SH(#!/bin/sh
# Swaps in the new executable once the program has closed, then starts what is in place.
exe=$1
neu=$2
warten=${TANDREL_NEUSTART_WARTEN:-2}
versuche=${TANDREL_NEUSTART_VERSUCHE:-60}
case $warten in ''|*[!0-9]*) warten=2 ;; esac
case $versuche in ''|*[!0-9]*) versuche=60 ;; esac
unset TANDREL_NEUSTART_WARTEN TANDREL_NEUSTART_VERSUCHE
if [ -z "$exe" ] || [ -z "$neu" ]; then
  rm -f -- "$0"
  exit 1
fi
case $exe in /*) ;; *) exe=./$exe ;; esac
sicherung=$exe.bak
sleep "$warten"

gesichert=0
if [ -f "$exe" ] && [ ! -d "$sicherung" ] && mv -f -- "$exe" "$sicherung" 2>/dev/null; then
  gesichert=1
fi
# Only a regular file is moved into place; a missing or odd download counts as a failed try.
erfolg=0
versuch=1
while :; do
  if [ -f "$neu" ] && [ ! -d "$exe" ] && mv -f -- "$neu" "$exe" 2>/dev/null; then
    erfolg=1
    break
  fi
  [ "$versuch" -ge "$versuche" ] && break
  versuch=$((versuch + 1))
  sleep 1
done
if [ "$erfolg" = 1 ]; then
  # The old file's mode where chmod can copy it, else at least the owner may run it.
  if [ "$gesichert" = 0 ] || ! chmod --reference="$sicherung" -- "$exe" 2>/dev/null; then
    chmod u+x -- "$exe" 2>/dev/null
  fi
  [ "$gesichert" = 1 ] && rm -f -- "$sicherung"
elif [ "$gesichert" = 1 ] && [ ! -e "$exe" ]; then
  mv -f -- "$sicherung" "$exe" 2>/dev/null
fi

# A session of its own and no terminal: the program outlives this script.
if [ -f "$exe" ] && [ -x "$exe" ]; then
  if command -v setsid >/dev/null 2>&1; then
    setsid "$exe" </dev/null >/dev/null 2>&1 &
  else
    nohup "$exe" </dev/null >/dev/null 2>&1 &
  fi
fi
rm -f -- "$0"
exit 0
)SH";
}

}  // namespace tandrel
