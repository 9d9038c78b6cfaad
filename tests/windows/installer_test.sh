#!/usr/bin/env bash
# The installer under Wine, in one fresh prefix: builds it with makensis from
# an application folder, installs silently, checks the files, the Start-menu
# link, the uninstall entry and the executable's resources, installs again
# over the first installation, starts the program through its link and waits
# for its window, checks that the uninstaller refuses while the program runs,
# then uninstalls the way Settings → Apps does (QuietUninstallString) and
# checks that nothing of it is left while the user's data stays.
#
#   tests/windows/installer_test.sh [--fenster TITEL] [--setup DATEI] [ANWENDUNGSORDNER]
#
# --setup takes the installer that scripts/windows.sh built from that folder
# instead of building it again.
#
# Without ANWENDUNGSORDNER a stand-in (tests/windows/stellvertreter) is built
# with MinGW-w64 and the project's CMake function for the resources; it also
# reports what Windows reads from its resources. TITEL is a part of the
# program's window title, "TANDREL" unless given (the stand-in's is
# "TandrelClient-Stellvertreter"). Needs makensis, wine, xwininfo, objdump of
# MinGW-w64; runs on its own Xvfb when no DISPLAY is set.
set -euo pipefail

quelle="$(cd "$(dirname "$0")/../.." && pwd)"
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" bash "$0" "$@"
fi

fenster=""
app=""
fertiges_setup=""
while [ $# -gt 0 ]; do
  case "$1" in
    --fenster) fenster="$2"; shift 2 ;;
    --setup) fertiges_setup="$(realpath "$2")"; shift 2 ;;
    *) app="$1"; shift ;;
  esac
done

beginn=$SECONDS
arbeit="$(mktemp -d)"
export WINEPREFIX="$arbeit/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
aufraeumen() {
  wineserver -k > /dev/null 2>&1 || true
  rm -rf "$arbeit"
}
trap aufraeumen EXIT

fehler=0
falsch() {
  echo "FEHLER: $*" >&2
  fehler=1
}
schritt() {
  echo "[$((SECONDS - beginn)) s] $*"
}
# Waits for a condition with a deadline; the deadline is a failure, never a pass.
warte_bis() {
  local sekunden="$1" was="$2"
  shift 2
  local ende=$((SECONDS + sekunden))
  until "$@"; do
    if [ $SECONDS -ge $ende ]; then
      falsch "nach ${sekunden} s: $was"
      return 1
    fi
    sleep 0.2
  done
}

version="$(sed -n 's/^project(TandrelClient VERSION \([0-9.]*\).*/\1/p' "$quelle/CMakeLists.txt")"
[ -n "$version" ] || { echo "FEHLER: keine Version in CMakeLists.txt" >&2; exit 1; }

if [ -z "$app" ]; then
  schritt "Stellvertreter bauen"
  cmake -G Ninja -S "$quelle/tests/windows/stellvertreter" -B "$arbeit/bau" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_CXX_COMPILER=x86_64-w64-mingw32-g++-posix \
    -DCMAKE_RC_COMPILER=x86_64-w64-mingw32-windres > "$arbeit/bau.log" 2>&1 &&
    cmake --build "$arbeit/bau" >> "$arbeit/bau.log" 2>&1 || { cat "$arbeit/bau.log" >&2; exit 1; }
  app="$arbeit/app"
  mkdir -p "$app/bin" "$app/lib/tcl8.6" "$app/lib/tk8.6"
  cp "$arbeit/bau/TandrelClient.exe" "$app/bin/"
  # The posix thread model's DLL, from Debian's mingw-w64-x86-64-dev.
  cp /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll "$app/bin/"
  echo "# Stellvertreter" > "$app/lib/tcl8.6/init.tcl"
  echo "# Stellvertreter" > "$app/lib/tk8.6/tk.tcl"
  cp -r "$quelle/module" "$app/bin/module"
  rm -f "$app/bin/module/.keep"
  fenster="${fenster:-TandrelClient-Stellvertreter}"
  stellvertreter=1
else
  app="$(cd "$app" && pwd)"
  fenster="${fenster:-TANDREL}"
  stellvertreter=0
fi

if [ -n "$fertiges_setup" ]; then
  setup="$fertiges_setup"
else
  schritt "Installer bauen"
  setup="$arbeit/TandrelClient-$version-setup.exe"
  makensis -V2 -DVERSION="$version" -DQUELLE="$app" -DAUSGABE="$setup" "$quelle/desktop/windows/installer.nsi"
fi
[ -f "$setup" ] || { echo "FEHLER: $setup fehlt" >&2; exit 1; }

# The resources as the linker wrote them: icon, icon group, version, exactly one manifest.
ressourcen="$(x86_64-w64-mingw32-objdump -x "$app/bin/TandrelClient.exe" |
  sed -n '/The .rsrc Resource Directory section/,/^$/p' | sed -n 's/^[0-9a-f]\{3\}   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' | tr '\n' ' ')"
for typ in 3 e 10 18; do
  grep -qw "$typ" <<< "$ressourcen" || falsch "Ressourcentyp 0x$typ fehlt in TandrelClient.exe (da: $ressourcen)"
done
[ "$(sed -n '/The .rsrc Resource Directory section/,/^$/p' < <(x86_64-w64-mingw32-objdump -x "$app/bin/TandrelClient.exe") |
  grep -c 'Entry: ID: 0x000018')" -eq 1 ] || falsch "nicht genau ein Manifest"
# The version resource's texts are UTF-16; the version names this build's.
strings -el "$app/bin/TandrelClient.exe" | grep -qx "$version.0.0.0" || falsch "keine Version $version.0.0.0 in den Ressourcen"

schritt "Wine-Präfix anlegen"
wineboot -i > /dev/null 2>&1
schritt "Präfix angelegt"

unix_pfad() { winepath -u "$1" 2> /dev/null; }
win_variable() { wine cmd /c echo "%$1%" 2> /dev/null | tr -d '\r'; }
lokal_win="$(win_variable LOCALAPPDATA)"
ziel_win="$lokal_win\\Programs\\TandrelClient"
ziel="$(unix_pfad "$ziel_win")"
startmenue="$(unix_pfad "$(win_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs")"
link="$startmenue/TandrelClient.lnk"
schluessel='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\de.tandrel.TandrelClient'
[ -n "$ziel" ] && [ -n "$startmenue" ] || { echo "FEHLER: Pfade des Präfixes unbekannt" >&2; exit 1; }

reg_wert() {
  wine reg query "$schluessel" /v "$1" 2> /dev/null | tr -d '\r' | sed -n "s/^ *$1 *REG_[A-Z_]* *//p"
}

installieren() {
  # wine would report success for an installer it cannot even start, so the files decide.
  wine "$setup" /S || falsch "Installer endete mit $?"
}

schritt "Installieren"
installieren
for teil in bin lib; do
  diff -r "$app/$teil" "$ziel/$teil" > /dev/null 2>&1 || falsch "$teil weicht vom Anwendungsordner ab"
done
[ "$(ls "$ziel" 2> /dev/null | tr '\n' ' ')" = "Uninstall.exe bin lib " ] ||
  falsch "Inhalt von $ziel_win: $(ls "$ziel" 2> /dev/null | tr '\n' ' ')"
[ -f "$ziel/bin/TandrelClient.exe" ] || falsch "bin\\TandrelClient.exe fehlt"
[ -f "$ziel/Uninstall.exe" ] || falsch "Uninstall.exe fehlt"
if [ -f "$link" ]; then
  strings -el "$link" | grep -qiF "$ziel_win\\bin\\TandrelClient.exe" ||
    strings "$link" | grep -qiF "$ziel_win\\bin\\TandrelClient.exe" || falsch "die Verknüpfung nennt nicht bin\\TandrelClient.exe"
else
  falsch "Startmenü-Verknüpfung TandrelClient.lnk fehlt"
fi
pruefe_wert() {
  local gelesen
  gelesen="$(reg_wert "$1")"
  [ "$gelesen" = "$2" ] || falsch "Registry $1 ist \"$gelesen\", erwartet \"$2\""
}
pruefe_wert DisplayName "TandrelClient"
pruefe_wert DisplayVersion "$version"
pruefe_wert Publisher "Tandrel"
pruefe_wert DisplayIcon "$ziel_win\\bin\\TandrelClient.exe,0"
pruefe_wert InstallLocation "$ziel_win"
pruefe_wert UninstallString "\"$ziel_win\\Uninstall.exe\""
pruefe_wert QuietUninstallString "\"$ziel_win\\Uninstall.exe\" /S"
pruefe_wert NoModify 0x1
pruefe_wert NoRepair 0x1
groesse="$(reg_wert EstimatedSize)"
[ -n "$groesse" ] && [ $((groesse)) -ge $(($(du -sk "$app" | cut -f1) / 2)) ] ||
  falsch "EstimatedSize \"$groesse\" passt nicht zur Größe des Anwendungsordners"

schritt "Erneut installieren"
# A file of an earlier version goes, and so does what the self-update left; a
# plug-in the user added stays, a changed shipped one is written anew.
touch "$ziel/bin/veraltet.dll" "$ziel/bin/TandrelClient_neu.exe" "$ziel/lib/veraltet.tcl"
mkdir -p "$ziel/bin/module/eigenes"
echo "# eigenes Modul" > "$ziel/bin/module/eigenes/plugin.tcl"
geliefert="$(cd "$app/bin" && find module -name plugin.tcl | head -1)"
[ -z "$geliefert" ] || echo "# geändert" >> "$ziel/bin/$geliefert"
installieren
[ ! -e "$ziel/bin/veraltet.dll" ] && [ ! -e "$ziel/lib/veraltet.tcl" ] || falsch "eine Datei der alten Installation blieb"
[ ! -e "$ziel/bin/TandrelClient_neu.exe" ] || falsch "TandrelClient_neu.exe blieb nach der Installation"
[ -f "$ziel/bin/TandrelClient.exe" ] || falsch "bin\\TandrelClient.exe fehlt nach der zweiten Installation"
[ -f "$ziel/bin/module/eigenes/plugin.tcl" ] || falsch "das Modul des Benutzers ging bei der Installation verloren"
[ -z "$geliefert" ] || cmp -s "$app/bin/$geliefert" "$ziel/bin/$geliefert" || falsch "bin\\$geliefert nicht erneuert"

schritt "Starten über die Verknüpfung"
beweis="$arbeit/startbeweis.txt"
fenster_da() { xwininfo -root -tree 2> /dev/null | grep -qF "\"$fenster"; }
fenster_da && falsch "ein Fenster \"$fenster\" gab es schon vor dem Start"
gestartet=0
if [ -f "$link" ]; then
  if TANDREL_STARTBEWEIS="$(winepath -w "$beweis" 2> /dev/null)" wine start "$(winepath -w "$link" 2> /dev/null)" \
    > /dev/null 2>&1; then
    gestartet=1
  else
    falsch "wine start der Verknüpfung schlug fehl"
  fi
fi
if [ "$gestartet" = 1 ] && warte_bis 120 "kein Fenster \"$fenster\"" fenster_da; then
  schritt "Fenster da"
fi
if [ "$gestartet" = 1 ] && [ "$stellvertreter" = 1 ]; then
  warte_bis 30 "kein Bericht des Stellvertreters" test -f "$beweis" || true
  erwartet=(
    "exe=$ziel_win\\bin\\TandrelClient.exe"
    "icon=ja" "manifest=ja" "fenster=ja"
    "codepage=65001"
    "version=$version.0.0.0"
    "ProductName=TandrelClient"
    "ProductVersion=$version.0.0.0"
    "FileDescription=TandrelClient – Konsole für den KI-Schwarm"
  )
  for zeile in "${erwartet[@]}"; do
    grep -qixF "$zeile" "$beweis" 2> /dev/null || falsch "Bericht ohne \"$zeile\": $(tr '\n' ' ' < "$beweis" 2> /dev/null)"
  done
fi

schritt "Deinstallieren, während das Programm läuft"
# _?= runs the uninstaller in place and hands back its exit status.
if wine "$ziel/Uninstall.exe" /S "_?=$ziel_win" > /dev/null 2>&1; then
  falsch "der Deinstaller lief durch, während das Programm lief"
fi
[ -f "$ziel/bin/TandrelClient.exe" ] && [ -f "$link" ] || falsch "der abgelehnte Deinstaller entfernte doch etwas"

wineserver -k > /dev/null 2>&1 || true
# What the self-update leaves beside the executable, and the user's own data
# outside the program's folder.
touch "$ziel/bin/TandrelClient_neu.exe" "$ziel/bin/_update.bat" "$ziel/bin/TandrelClient.exe.bak" \
  "$ziel/bin/TandrelClient_neu.exe.tmp-4711"
daten="$(unix_pfad "$lokal_win\\tandrel-client")"
mkdir -p "$daten"
echo "Verlauf" > "$daten/verlauf.sqlite3"

schritt "Deinstallieren wie Einstellungen → Apps"
befehl="$(reg_wert QuietUninstallString)"
programm="${befehl#\"}"
programm="${programm%%\"*}"
# The uninstaller copies itself away and returns at once; the copy does the
# work, so the end of every process of the prefix is the end of the uninstall.
wine "$programm" /S > /dev/null 2>&1 || falsch "Deinstaller endete mit $?"
timeout 120 wineserver -w || falsch "der Deinstaller endete nicht in 120 s"
[ ! -e "$ziel" ] || falsch "$ziel_win blieb: $(find "$ziel" | head -5 | tr '\n' ' ')"
[ ! -e "$link" ] || falsch "die Startmenü-Verknüpfung blieb"
if wine reg query "$schluessel" > /dev/null 2>&1; then
  falsch "der Registry-Schlüssel blieb"
fi
[ -f "$daten/verlauf.sqlite3" ] || falsch "der Deinstaller nahm die Daten des Benutzers mit"

schritt "fertig"
[ "$fehler" -eq 0 ] && echo "Installer geprüft in $((SECONDS - beginn)) s."
exit "$fehler"
