#!/usr/bin/env bash
# The self-update of the Windows console under Wine, driven through its window
# as a user does (Ctrl+, opens the settings, Tab and Space press "auf Updates
# prüfen" and "Update laden"): the demo service offers a newer executable.
#   1. Under a digest that is not the download's, the console refuses it: the
#      executable stays byte for byte, no restart script and no new file are
#      left, and the console goes on running.
#   2. Under its true digest, the console downloads it, starts _update.bat in
#      Wine's cmd and ends; the script swaps the executables and starts the new
#      one, which opens its window; no backup, download or script is left.
# The offered executable is the console itself with a marker appended, so the
# swapped file is told apart from the old one by its digest.
#
# Aufruf: selbst_update_test.sh ANWENDUNG ARTEFAKTE [DEMO-DIENST]
#   as konsole_test.sh; ANWENDUNG is copied, never changed.
set -euo pipefail
[ $# -ge 2 ] || { echo "Aufruf: $0 ANWENDUNG ARTEFAKTE [DEMO-DIENST]" >&2; exit 2; }
wurzel="$(cd "$(dirname "$0")/../.." && pwd)"
anwendung=$1
artefakte=$2
demo_programm="${3:-$wurzel/build/tools/demo-service/tandrel-demo-service}"
# shellcheck source=tests/windows/wine_umgebung.sh
source "$wurzel/tests/windows/wine_umgebung.sh"
beginn=$SECONDS

# The update swaps the executable in its folder: the test works on a copy.
kopie="$arbeit/anwendung"
mkdir "$kopie"
# Its contents: a folder given by a symbolic link is copied, not the link.
cp -a "$anwendung/." "$kopie/"
exe="$kopie/bin/TandrelClient.exe"
alt_sha="$(sha256sum < "$exe" | cut -d' ' -f1)"
[ "$(sha256sum < "$anwendung/bin/TandrelClient.exe" | cut -d' ' -f1)" = "$alt_sha" ] || fehlschlag "Die Kopie gleicht nicht dem Original"
angebot="$arbeit/angebot/TandrelClient.exe"
mkdir -p "$(dirname "$angebot")"
cp "$exe" "$angebot"
printf '\nTandrel-Update-Test %s\n' "$(date +%s%N)" >> "$angebot"
neu_sha="$(sha256sum < "$angebot" | cut -d' ' -f1)"

SIGNAL="#c8ff3c"
ALARM="#ff6b6b"
signal_in() { farbpunkte "$1" "$SIGNAL"; }

konsole_pid=""
# The console takes the service from the environment, so the one that the
# restart script starts without arguments finds the same service.
konsole_starten() {
  TANDREL_API_URL="$api" TANDREL_BASIS_URL="$basis" TANDREL_CA_FILE="$(windows_pfad "$ca")" \
    wine "$exe" > "$artefakte/$1.out" 2> "$artefakte/$1.err" &
  konsole_pid=$!
}
einstellungen_da() {
  laeuft_noch
  einstellungen="$(fenster_von '^Einstellungen')"
  [ -n "$einstellungen" ]
}
signal_jetzt=0
# Whether the settings window has more (mehr) or fewer (weniger) SIGNAL-coloured pixels than $2.
signal_ist() {
  laeuft_noch
  signal_jetzt="$(signal_in "$einstellungen")" || return 1
  case $1 in
    mehr) [ "${signal_jetzt:-0}" -gt "$2" ] ;;
    weniger) [ "${signal_jetzt:-0}" -lt "$2" ] ;;
  esac
}
# Presses the key $1 and waits until the SIGNAL pixels have changed by at least
# $3 in the direction $2 (mehr, weniger); $4 says what went wrong otherwise.
# A button filled with SIGNAL gives up its fill while it has the focus, and the
# key entry shows its focus by a SIGNAL outline, so the count tells where the
# focus went and when the update button appeared.
taste_und_warten() {
  local vorher=$signal_jetzt
  xdotool key "$1"
  if [ "$2" = mehr ]; then
    warte_bis 30 "$4" signal_ist mehr $((vorher + $3))
  else
    warte_bis 30 "$4" signal_ist weniger $((vorher - $3))
  fi
}
hauptfenster_gezeichnet() {
  laeuft_noch
  local punkte
  punkte="$(signal_in "$hauptfenster")" || return 1
  [ "${punkte:-0}" -gt 200 ]
}

# Opens the settings, checks for updates and presses "Update laden", each key
# after the screen showed what the one before did.
update_ausloesen() {
  warte_bis 90 "Das Hauptfenster der Konsole erschien nicht" hauptfenster_da
  warte_bis 30 "Das Hauptfenster zeigt nichts in der Signalfarbe" hauptfenster_gezeichnet
  # The click, in the empty header row between the title and the version, right
  # of where the settings window opens, makes the main window the active one.
  anklicken "$hauptfenster" 900 45
  xdotool key --clearmodifiers ctrl+comma
  warte_bis 30 "Ctrl+, öffnete die Einstellungen nicht" einstellungen_da
  # Drawn: "Key speichern" is filled and the key entry has the focus.
  warte_bis 30 "Die Einstellungen zeigen keinen gefüllten Knopf" signal_ist mehr 2000
  taste_und_warten Tab weniger 1500 "Tab erreichte \"Key speichern\" nicht"
  taste_und_warten Tab mehr 1000 "Tab erreichte \"auf Updates prüfen\" nicht"
  taste_und_warten space mehr 1000 "Die Prüfung zeigte keinen Knopf \"Update laden\""
  bildschirmfoto "$artefakte/$1_angebot.png"
  taste_und_warten Tab weniger 1000 "Tab erreichte \"Update laden\" nicht"
  xdotool key space
}

# The files beside the executable that only an update writes.
reste() {
  local rest=""
  for f in "$kopie/bin/TandrelClient_neu.exe" "$kopie/bin/_update.bat" "$exe.bak"; do
    [ -e "$f" ] && rest+=" $(basename "$f")"
  done
  printf '%s' "$rest"
}

# 1. A wrong digest: refused, nothing changes.
demo_starten --neue-version --falsche-pruefsumme --exe-datei "$angebot"
konsole_starten falsche-pruefsumme
update_ausloesen falsche_pruefsumme
alarm_sichtbar() {
  laeuft_noch
  local punkte
  punkte="$(farbpunkte "$einstellungen" "$ALARM")" || return 1
  [ "${punkte:-0}" -gt 100 ]
}
warte_bis 60 "Die Konsole meldete die falsche Prüfsumme nicht" alarm_sichtbar
bildschirmfoto "$artefakte/falsche_pruefsumme.png"
laeuft_noch
[ "$(sha256sum < "$exe" | cut -d' ' -f1)" = "$alt_sha" ] || fehlschlag "Die falsche Prüfsumme änderte das Programm"
[ -z "$(reste)" ] || fehlschlag "Nach der falschen Prüfsumme liegen Update-Dateien da:$(reste)"
# The header row between the title and the version is empty.
anklicken "$hauptfenster" 900 45
xdotool key --clearmodifiers alt+F4
warte_bis 30 "Die Konsole endete nicht nach Alt+F4" beendet "$konsole_pid"
wait "$konsole_pid" || fehlschlag "Die Konsole endete nach der falschen Prüfsumme mit Status $?"
wineserver -w
[ "$(sha256sum < "$exe" | cut -d' ' -f1)" = "$alt_sha" ] || fehlschlag "Die falsche Prüfsumme änderte das Programm"
[ -z "$(reste)" ] || fehlschlag "Nach der falschen Prüfsumme liegen Update-Dateien da:$(reste)"
echo "$windows_test: falsche Prüfsumme abgewiesen, Programm unverändert ($((SECONDS - beginn)) s)."

# 2. The true digest: downloaded, swapped by the restart script, started.
kill "$dienst_pid"
wait "$dienst_pid" 2> /dev/null || true
demo_starten --neue-version --exe-datei "$angebot"
konsole_starten update
update_ausloesen update
geladen() { laeuft_noch; [ -e "$kopie/bin/_update.bat" ]; }
warte_bis 60 "Die Konsole schrieb kein _update.bat" geladen
skript_da="$(date +%s%N)"
warte_bis 60 "Die Konsole beendete sich nach dem Download nicht" beendet "$konsole_pid"
echo "$windows_test: Die Konsole endete $((($(date +%s%N) - skript_da) / 1000000)) ms nach dem Start von _update.bat."
wait "$konsole_pid" || fehlschlag "Die Konsole endete für das Update mit Status $?"
# The newest entry of the run history so far: anything later is the new program's.
zuletzt="$(verlauf_abfrage "SELECT coalesce(max(zeit), 0) FROM laeufe")" || fehlschlag "Der Verlauf ist nicht lesbar"
[[ $zuletzt =~ ^[0-9]+$ ]] || fehlschlag "Der Verlauf nennt keine Zeit: $zuletzt"
# What the folder holds meanwhile is kept beside the logs, for when the swap fails.
getauscht() {
  { ls -la "$kopie/bin"; sha256sum "$exe"; } > "$artefakte/update-ordner.txt" 2>&1 || true
  [ "$(sha256sum < "$exe" | cut -d' ' -f1)" = "$neu_sha" ] && [ -z "$(reste)" ]
}
warte_bis 90 "_update.bat tauschte das Programm nicht (siehe $artefakte/update-ordner.txt)" getauscht

# The restarted console: a Windows process running the swapped file, which lies
# in this test's own folder. Wine shows a Windows process by its program's path
# (cmd's start.exe names it only as an argument).
exe_windows="$(windows_pfad "$exe")"
neue_konsole() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(tr '\0' '\n' 2> /dev/null < "$p/cmdline" | head -n 1)" = "$exe_windows" ] || continue
    neue_pid="${p#/proc/}"
    return 0
  done
  return 1
}
warte_bis 60 "Das neue Programm startete nicht" neue_konsole
neues_fenster_da() {
  [ -d "/proc/$neue_pid" ] || fehlschlag "Das neue Programm endete vorzeitig"
  hauptfenster="$(fenster_von '^TANDREL')"
  [ -n "$hauptfenster" ]
}
warte_bis 90 "Das neue Programm öffnete kein Fenster" neues_fenster_da
neues_fenster_gezeichnet() {
  [ -d "/proc/$neue_pid" ] || fehlschlag "Das neue Programm endete vorzeitig"
  local punkte
  punkte="$(signal_in "$hauptfenster")" || return 1
  [ "${punkte:-0}" -gt 200 ]
}
warte_bis 30 "Das neue Programm zeichnete sein Fenster nicht" neues_fenster_gezeichnet
# It was started without arguments and finds the service through the environment.
neuer_lauf() {
  [ -d "/proc/$neue_pid" ] || fehlschlag "Das neue Programm endete vorzeitig"
  local neu
  neu="$(verlauf_abfrage "SELECT count(*) FROM laeufe WHERE zeit > $zuletzt AND dienst = '$api'")" || return 1
  [ "${neu:-0}" -gt 0 ]
}
warte_bis 60 "Das neue Programm nahm keinen Lauf des Dienstes auf" neuer_lauf
bildschirmfoto "$artefakte/update_neustart.png"
[ "$(sha256sum < "$exe" | cut -d' ' -f1)" = "$neu_sha" ] || fehlschlag "Das Programm ist nicht das angebotene"
# The header row between the title and the version is empty.
anklicken "$hauptfenster" 900 45
xdotool key --clearmodifiers alt+F4
neu_beendet() { [ ! -d "/proc/$neue_pid" ]; }
warte_bis 30 "Das neue Programm endete nicht nach Alt+F4" neu_beendet
[ "$(sha256sum < "$anwendung/bin/TandrelClient.exe" | cut -d' ' -f1)" = "$alt_sha" ] ||
  fehlschlag "Das Update änderte den Anwendungsordner $anwendung statt seiner Kopie"
echo "$windows_test: bestanden in $((SECONDS - beginn)) s (Update getauscht und gestartet)."
