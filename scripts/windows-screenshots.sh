#!/usr/bin/env bash
# Screenshots of the Windows console under Wine against the demo service, for
# docs/: SCHWARM with a live run, VERLAUF with the runs it recorded, and the
# settings window. Builds what is missing first (scripts/windows.sh and the
# Linux demo service).
set -euo pipefail
cd "$(dirname "$0")/.."
wurzel="$PWD"
bash scripts/windows.sh > /dev/null
cmake -S . -B build-demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_BUILD_TESTS=OFF > /dev/null
cmake --build build-demo -j"$(nproc)" --target tandrel-demo-service > /dev/null

anwendung=build-windows/paket
artefakte=build-windows/bildschirmfotos
demo_programm="$wurzel/build-demo/tools/demo-service/tandrel-demo-service"
# shellcheck source=tests/windows/wine_umgebung.sh
source "$wurzel/tests/windows/wine_umgebung.sh"

demo_starten
konsole_gegen_demo
warte_bis 90 "Das Hauptfenster erschien nicht" hauptfenster_da
# SCHWARM as its run has its verdict: every card and DAS WERK hold their texts.
mit_urteil() {
  local anzahl
  anzahl="$(verlauf_abfrage "SELECT count(*) FROM laeufe WHERE urteil IS NOT NULL")" || return 1
  [ "${anzahl:-0}" -ge 1 ]
}
warte_bis 120 "Kein Lauf mit Urteil im Verlauf" mit_urteil
zwei_laeufe() {
  local anzahl
  anzahl="$(verlauf_abfrage "SELECT count(*) FROM laeufe WHERE mission <> ''")" || return 1
  [ "${anzahl:-0}" -ge 2 ]
}

# The window's own area, without the empty rest of the display.
fenster_foto() {
  local ziel="$1" fenster="$2" X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$fenster" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
  bildschirmfoto "$arbeit/ganz.png"
  convert "$arbeit/ganz.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$ziel"
}
# Waits until what the window shows differs from the picture $1.
anders_als() {
  import -window root "$arbeit/jetzt.png"
  [ "$(compare -metric AE "$1" "$arbeit/jetzt.png" null: 2>&1 || true)" != 0 ]
}

fenster_foto docs/windows-schwarm.png "$hauptfenster"
# Two runs in the history, so that VERLAUF shows a list.
warte_bis 120 "Keine zwei Läufe im Verlauf" zwei_laeufe
anklicken "$hauptfenster" 900 45
import -window root "$arbeit/vorher.png"
xdotool key --clearmodifiers ctrl+5
warte_bis 20 "VERLAUF erschien nicht" anders_als "$arbeit/vorher.png"
fenster_foto docs/windows-verlauf.png "$hauptfenster"
xdotool key --clearmodifiers ctrl+comma
einstellungen_da() {
  einstellungen="$(xdotool search --onlyvisible --name 'Einstellungen' 2> /dev/null | head -n 1)"
  [ -n "$einstellungen" ]
}
warte_bis 20 "Das Einstellungsfenster erschien nicht" einstellungen_da
fenster_foto docs/windows-einstellungen.png "$einstellungen"
echo "docs/windows-schwarm.png docs/windows-verlauf.png docs/windows-einstellungen.png"
