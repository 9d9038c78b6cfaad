#!/usr/bin/env bash
# Sourced by the tests of the Windows console under Wine. Before it, the test
# sets `anwendung` (the application folder: bin/TandrelClient.exe with its
# DLLs, lib/tcl8.6, lib/tk8.6, module/), `artefakte` (where its screenshots
# and logs are kept) and `demo_programm` (the Linux demo service).
#
# It gives the test a working folder `arbeit`, a Wine prefix (WINEPREFIX) with
# `profil`, the Windows user's profile folder in it as a Unix path, a virtual
# display of its own (DISPLAY), and the helpers below. Everything it started
# ends by its process id when the test ends, whether it passes or not.
#
# TANDREL_WINE_PRAEFIX names a prefix that several tests share: the first one
# boots it there, the next ones find it booted and empty the console's files
# in the profile first. The caller deletes it. Without it every test boots a
# prefix of its own in its working folder.

# shellcheck shell=bash disable=SC2154  # anwendung, artefakte, demo_programm: set by the test
windows_test="$(basename "$0" .sh)"

# A failure keeps what the display showed then.
fehlschlag() {
  echo "$windows_test: FEHLGESCHLAGEN: $*" >&2
  if [ -n "${xvfb_pid:-}" ] && import -window root "$artefakte/$windows_test-fehler.png" 2> /dev/null; then
    echo "$windows_test: Bildschirm beim Fehlschlag: $artefakte/$windows_test-fehler.png" >&2
  fi
  exit 1
}

for programm in wine wineboot wineserver Xvfb xdotool import convert compare sqlite3 sha256sum; do
  command -v "$programm" > /dev/null || fehlschlag "$programm fehlt (scripts/install-deps.sh installiert es)"
done
[ -f "$anwendung/bin/TandrelClient.exe" ] || fehlschlag "$anwendung/bin/TandrelClient.exe fehlt"
[ -x "$demo_programm" ] || fehlschlag "Demo-Dienst $demo_programm fehlt"
mkdir -p "$artefakte"
anwendung="$(cd "$anwendung" && pwd -P)"
artefakte="$(cd "$artefakte" && pwd -P)"

# Without symbolic links, so that its Windows path is the one Wine reports.
arbeit="$(cd "$(mktemp -d "${TMPDIR:-/tmp}/tandrel-wine.XXXXXX")" && pwd -P)"
xvfb_pid=""
dienst_pid=""

aufraeumen() {
  # wineserver -k ends every Windows process of this prefix, and only those.
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then wineserver -k 2> /dev/null || true; fi
  for pid in $dienst_pid $xvfb_pid; do
    kill "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
  rm -rf "$arbeit"
}
trap aufraeumen EXIT

# Runs the command until it succeeds, every tenth of a second, for at most
# $1 seconds; past the deadline the test fails with $2.
warte_bis() {
  local frist=$1 was=$2
  shift 2
  local ende=$((SECONDS + frist))
  until "$@"; do
    [ "$SECONDS" -lt "$ende" ] || fehlschlag "$was (nach $frist s nicht eingetreten)"
    sleep 0.1
  done
}

# The Windows form of a Unix path: a new prefix maps drive Z: to /.
windows_pfad() {
  local pfad
  pfad="$(realpath -m "$1")"
  printf 'Z:%s' "${pfad//\//\\}"
}

export WINEDEBUG=-all
# No Mono or Gecko: their install dialogs would wait for a click.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -n "${TANDREL_WINE_PRAEFIX:-}" ]; then
  mkdir -p "$TANDREL_WINE_PRAEFIX"
  export WINEPREFIX
  WINEPREFIX="$(cd "$TANDREL_WINE_PRAEFIX" && pwd)"
else
  export WINEPREFIX="$arbeit/wine"
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  boot_beginn=$SECONDS
  wineboot -i > "$artefakte/wineboot.log" 2>&1 || fehlschlag "wineboot -i scheiterte (siehe $artefakte/wineboot.log)"
  # wineboot returns before the prefix's registry is written out; wineserver -w waits for that.
  wineserver -w
  echo "$windows_test: Wine-Präfix in $((SECONDS - boot_beginn)) s angelegt."
fi
profil="$WINEPREFIX/drive_c/users/$(id -un)"
[ -d "$profil" ] || fehlschlag "kein Benutzerprofil im Wine-Präfix: $profil"
# Wine sets USERPROFILE and LOCALAPPDATA itself, so the console's home folder is
# this profile; a shared prefix starts every test without the last one's files.
rm -rf "$profil/.tandrel_client.json" "$profil/AppData/Local/tandrel-client" "$profil/AppData/Roaming/tandrel-client"
# shellcheck disable=SC2034  # read by the tests
verlauf_datei="$profil/AppData/Local/tandrel-client/verlauf.sqlite3"

# A display of its own: Xvfb picks a free number and writes it to the pipe.
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3> "$arbeit/display" > "$artefakte/xvfb.log" 2>&1 &
xvfb_pid=$!
xvfb_gemeldet() { [ -s "$arbeit/display" ] || ! kill -0 "$xvfb_pid" 2> /dev/null; }
warte_bis 20 "Xvfb meldete kein Display" xvfb_gemeldet
[ -s "$arbeit/display" ] || fehlschlag "Xvfb startete nicht (siehe $artefakte/xvfb.log)"
DISPLAY=":$(tr -dc 0-9 < "$arbeit/display")"
export DISPLAY

dienst_gemeldet() { [ -s "$arbeit/demo-daten/dienst.json" ] || ! kill -0 "$dienst_pid" 2> /dev/null; }

# Starts the demo service with the given extra options; leaves its addresses in
# $api and $basis, its authority in $ca and writes its token into the profile.
# shellcheck disable=SC2034  # api, basis, ca: read by the tests
demo_starten() {
  local daten="$arbeit/demo-daten"
  mkdir -p "$daten"
  rm -f "$daten/dienst.json"
  # Its first line names the token: it stays in the working folder, out of the logs.
  "$demo_programm" --daten "$daten" "$@" > "$arbeit/demo.out" 2> "$artefakte/demo-dienst.log" &
  dienst_pid=$!
  warte_bis 20 "Der Demo-Dienst meldete sich nicht" dienst_gemeldet
  [ -s "$daten/dienst.json" ] || fehlschlag "Der Demo-Dienst startete nicht (siehe $artefakte/demo-dienst.log)"
  local dienst port token
  dienst="$(cat "$daten/dienst.json")"
  port="$(printf '%s' "$dienst" | grep -o '"port": *[0-9]*' | grep -o '[0-9]*$')"
  token="$(printf '%s' "$dienst" | grep -o '"token": *"[0-9A-Za-z]*"' | sed 's/.*"\([0-9A-Za-z]*\)"$/\1/')"
  if [ -z "$port" ] || [ -z "$token" ]; then fehlschlag "dienst.json ohne Port oder Token"; fi
  api="https://127.0.0.1:$port/tandrel-api"
  basis="https://127.0.0.1:$port/tandrel"
  ca="$daten/ca.pem"
  ( umask 077 && printf '{"token": "%s"}\n' "$token" > "$profil/.tandrel_client.json" )
}

# Starts the console against the demo service, its addresses and authority
# on the command line, as $konsole_pid; its output goes to the artefacts.
konsole_gegen_demo() {
  wine "$anwendung/bin/TandrelClient.exe" --api "$api" --basis "$basis" --ca-datei "$(windows_pfad "$ca")" \
    > "$artefakte/konsole.out" 2> "$artefakte/konsole.err" &
  konsole_pid=$!
}

# Runs the query $1 on the console's run history. It is read from a copy: the
# console writes it meanwhile, and the Windows and the Linux SQLite do not
# share their locks. A copy taken in the middle of a write lacks only the
# frames that were not complete.
verlauf_abfrage() {
  local kopie="$arbeit/verlauf-kopie.sqlite3"
  rm -f "$kopie" "$kopie-wal" "$kopie-shm"
  [ -f "$verlauf_datei" ] || return 1
  cp "$verlauf_datei" "$kopie" 2> /dev/null || return 1
  if [ -f "$verlauf_datei-wal" ]; then cp "$verlauf_datei-wal" "$kopie-wal" 2> /dev/null || return 1; fi
  sqlite3 "$kopie" "$1" 2> /dev/null
}

# The X window of the first Windows window whose title matches $1, or nothing.
fenster_von() { xdotool search --onlyvisible --name "$1" 2> /dev/null | head -n 1; }

# Keeps a screenshot of the display in $1, as an artefact of the run: the first
# of two captures in a row that are alike, so that it does not catch the window
# halfway through a redraw; the last one when the live view never holds still.
bildschirmfoto() {
  local vorher="$arbeit/foto-vorher.png" jetzt="$arbeit/foto-jetzt.png" unterschied
  import -window root "$vorher"
  for _ in $(seq 20); do
    import -window root "$jetzt"
    unterschied="$(compare -metric AE "$vorher" "$jetzt" null: 2>&1 || true)"
    [ "$unterschied" = 0 ] && break
    mv "$jetzt" "$vorher"
  done
  mv "$vorher" "$1"
  rm -f "$jetzt"
}

# Makes window $1 the active one as a user does, by a click at $2,$3 inside it
# (a spot without a control): Wine without a window manager hands the keys to
# its window only once it has been activated so.
anklicken() {
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

# How many pixels of window $1 lie near the colour $2 (#rrggbb); a screenshot
# of the window's area on the root window, since Wine's windows have no WM frame.
farbpunkte() {
  local fenster=$1 farbe=$2 geometrie
  geometrie="$(xdotool getwindowgeometry --shell "$fenster" 2> /dev/null)" || return 1
  local X Y WIDTH HEIGHT
  eval "$(printf '%s\n' "$geometrie" | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$arbeit/ausschnitt.png" 2> /dev/null || return 1
  convert "$arbeit/ausschnitt.png" -alpha off -fuzz 8% -fill black +opaque "$farbe" -fill white -opaque "$farbe" \
    -format '%[fx:int(mean*w*h+0.5)]' info: 2> /dev/null
}

# Whether the Windows process $1 (the pid of its `wine` command) has ended.
beendet() { ! kill -0 "$1" 2> /dev/null; }

# The console the test started, as $konsole_pid: a test fails when it ended
# before its time, with the status it ended with.
laeuft_noch() {
  if beendet "$konsole_pid"; then
    local status=0
    wait "$konsole_pid" || status=$?
    fehlschlag "Die Konsole endete vorzeitig mit Status $status (siehe $artefakte)"
  fi
}
# Whether the console's main window is there; leaves it in $hauptfenster.
hauptfenster_da() {
  laeuft_noch
  hauptfenster="$(fenster_von '^TANDREL')"
  [ -n "$hauptfenster" ]
}
