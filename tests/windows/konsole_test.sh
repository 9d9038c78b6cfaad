#!/usr/bin/env bash
# The real Windows console under Wine against the demo service over HTTPS with
# the service's own certificate authority: a live run arrives, the console
# records it in its run history in the Windows user's local application data,
# and it closes cleanly when its window is closed. The screenshot of the
# SCHWARM view with the live run is kept in the artefact folder.
#
# Aufruf: konsole_test.sh ANWENDUNG ARTEFAKTE [DEMO-DIENST]
#   ANWENDUNG: bin/TandrelClient.exe with its DLLs, lib/tcl8.6, lib/tk8.6, module/
#   ARTEFAKTE: where the screenshot and the logs go
#   DEMO-DIENST: the Linux demo service (default build/tools/demo-service/tandrel-demo-service)
set -euo pipefail
[ $# -ge 2 ] || { echo "Aufruf: $0 ANWENDUNG ARTEFAKTE [DEMO-DIENST]" >&2; exit 2; }
wurzel="$(cd "$(dirname "$0")/../.." && pwd)"
anwendung=$1
artefakte=$2
demo_programm="${3:-$wurzel/build/tools/demo-service/tandrel-demo-service}"
# shellcheck source=tests/windows/wine_umgebung.sh
source "$wurzel/tests/windows/wine_umgebung.sh"
beginn=$SECONDS

# shellcheck disable=SC2119  # the service's own defaults
demo_starten
konsole_gegen_demo

warte_bis 90 "Das Hauptfenster der Konsole erschien nicht" hauptfenster_da

live_lauf_aufgenommen() {
  laeuft_noch
  local anzahl
  anzahl="$(verlauf_abfrage "SELECT count(*) FROM laeufe WHERE dienst = '$api' AND mission <> ''")" || return 1
  [ "${anzahl:-0}" -gt 0 ]
}
warte_bis 90 "Kein Lauf des Demo-Dienstes kam im Verlauf an ($verlauf_datei)" live_lauf_aufgenommen
echo "$windows_test: Live-Lauf nach $((SECONDS - beginn)) s im Verlauf."

# The view shows a run when the history records it: they are fed from the same
# tick. The SCHWARM view draws its running makers in the signal colour.
signal_sichtbar() {
  laeuft_noch
  local punkte
  punkte="$(farbpunkte "$hauptfenster" "#c8ff3c")" || return 1
  [ "${punkte:-0}" -gt 200 ]
}
warte_bis 30 "Das Hauptfenster zeigt nichts in der Signalfarbe" signal_sichtbar
bildschirmfoto "$artefakte/konsole_schwarm.png"

# Closing the window ends the console as a user's click on the close box does.
# The header row between the title and the version is empty.
anklicken "$hauptfenster" 900 45
xdotool key --clearmodifiers alt+F4
geschlossen="$(date +%s%N)"
warte_bis 30 "Die Konsole endete nicht nach Alt+F4" beendet "$konsole_pid"
echo "$windows_test: Die Konsole endete $((($(date +%s%N) - geschlossen) / 1000000)) ms nach Alt+F4."
status=0
wait "$konsole_pid" || status=$?
[ "$status" = 0 ] || fehlschlag "Die Konsole endete mit Status $status (siehe $artefakte/konsole.err)"
wineserver -w

# After the close the history is complete on disk and can be read in place.
lauf="$(sqlite3 -separator ' | ' "$verlauf_datei" \
  "SELECT lauf, macher, substr(mission, 1, 60) FROM laeufe WHERE dienst = '$api' ORDER BY zeit DESC LIMIT 1")"
[ -n "$lauf" ] || fehlschlag "Der Verlauf ist nach dem Schließen leer"
if grep -q "Aktualisierung fehlgeschlagen" "$artefakte/konsole.err"; then
  fehlschlag "Eine Ansicht meldete einen Fehler (siehe $artefakte/konsole.err)"
fi
echo "$windows_test: Lauf im Verlauf: $lauf"
echo "$windows_test: bestanden in $((SECONDS - beginn)) s, Bildschirmfoto $artefakte/konsole_schwarm.png"
