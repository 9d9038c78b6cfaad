#!/usr/bin/env bash
# Screenshots of the console at the sizes and densities it must fit, into
# docs/: the minimum size (820x600, SCHWARM and CHAT), the default size
# (1200x900), a 192 dpi screen, and the banner that says why the data are
# old (the demo service stopped after a run arrived). Each on a virtual
# display of that size and density, against the local demo service.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
demo=build-demo
source scripts/demo-dienst.sh
cmake --build "$demo" -j"$(nproc)" --target tandrel-client

arbeit="$(mktemp -d)"
trap 'rm -rf "$arbeit"; kill "$dienst_pid" 2>/dev/null || true; wait "$dienst_pid" 2>/dev/null || true' EXIT
export demo api basis ca token arbeit dienst_pid

# One picture: $1 the file, $2 the screen, $3 its dpi, $4 the tab's key
# (ctrl+1 … ctrl+5), $5 "banner" to stop the service once a run is shown.
foto() {
  local home="$arbeit/home-$(basename "$1" .png)"
  mkdir -p "$home"
  ( umask 077 && printf '{"token": "%s"}\n' "$token" > "$home/.tandrel_client.json" )
  xvfb-run -a -s "-screen 0 $2x24 -dpi $3 -noreset" bash -c '
    set -euo pipefail
    ziel=$1 taste=$2 art=$3 home=$4
    HOME="$home" XDG_DATA_HOME="$home/daten" "$demo/src/tandrel-client" --api "$api" --basis "$basis" \
      --ca-datei "$ca" > /dev/null 2>&1 &
    konsole=$!
    warte() {
      local frist=$((SECONDS + $1)); shift
      until "$@"; do
        [ "$SECONDS" -lt "$frist" ] || { echo "screenshots-sizes: $ziel: wartete vergeblich" >&2; kill $konsole; exit 1; }
        sleep 0.2
      done
    }
    fenster() { fenster_id="$(xdotool search --onlyvisible --name "^TANDREL" 2> /dev/null | head -n 1)"; [ -n "$fenster_id" ]; }
    warte 30 fenster
    lauf_da() { [ -n "$(find "$home/daten" -name "verlauf.sqlite3*" -size +20k 2> /dev/null)" ]; }
    warte 60 lauf_da
    # Someone waiting for the console: the run it shows has its makers at work.
    sleep 4
    if [ "$art" = banner ]; then
      kill -STOP "$dienst_pid"
      alarm() {
        import -window root "$home/jetzt.png"
        [ "$(convert "$home/jetzt.png" -alpha off -fuzz 4% -fill black +opaque "#ff6b6b" -fill white -opaque "#ff6b6b" \
          -format "%[fx:int(mean*w*h+0.5)]" info:)" -gt 400 ]
      }
      warte 60 alarm
    fi
    xdotool windowfocus --sync "$fenster_id" key --clearmodifiers "$taste" || true
    sleep 1
    import -window root "$ziel"
    [ "$art" = banner ] && kill -CONT "$dienst_pid"
    kill $konsole
    wait $konsole 2> /dev/null || true
  ' _ "$PWD/$1" "$4" "${5:-}" "$home"
  echo "$1"
}

foto docs/groesse-820x600-schwarm.png 820x600 96 ctrl+1
foto docs/groesse-820x600-chat.png 820x600 96 ctrl+4
foto docs/groesse-1200x900-schwarm.png 1200x900 96 ctrl+1
foto docs/dichte-192dpi-schwarm.png 2560x1800 192 ctrl+1
foto docs/banner.png 1200x900 96 ctrl+1 banner
