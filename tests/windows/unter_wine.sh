#!/usr/bin/env bash
# The Windows console's tests under Wine, as the test command runs them:
#   tests/windows/unter_wine.sh <output folder of scripts/windows.sh>
# One Wine prefix for all of them, made fresh in the output folder, on a
# virtual display of its own; screenshots and logs stay in <output>/artefakte.
set -euo pipefail
cd "$(dirname "$0")/../.."
aus="$(realpath "$1")"
export WINEPREFIX="$aus/wine"
export WINEDEBUG=-all
# No dialog offers to install Mono or Gecko, which nothing here needs.
export WINEDLLOVERRIDES="mscoree,mshtml="
artefakte="$aus/artefakte"
rm -rf "$WINEPREFIX" "$artefakte"
mkdir -p "$artefakte"

xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  set -euo pipefail
  # Each test says how long it took: the phase is the sum of them.
  schritt() {
    local name="$1" beginn=$SECONDS
    shift
    "$@"
    echo "unter_wine: $name $((SECONDS - beginn)) s"
  }
  schritt wineboot wineboot -i 2> /dev/null
  # A program of the GUI subsystem has no console: what it says before its
  # window exists still reaches a pipe, and a wrong option still fails.
  version="$(wine "$1/paket/bin/TandrelClient.exe" --version | tr -d "\r")"
  [ "$version" = "TandrelClient $2" ] || { echo "unter_wine: --version said \"$version\"" >&2; exit 1; }
  status=0
  wine "$1/paket/bin/TandrelClient.exe" --gibt-es-nicht 2> "$1/artefakte/option.txt" || status=$?
  if [ "$status" -ne 2 ] || ! grep -q "unbekannte Option" "$1/artefakte/option.txt"; then
    echo "unter_wine: a wrong option gave status $status: $(cat "$1/artefakte/option.txt")" >&2
    exit 1
  fi
  schritt einheiten bash tests/windows/einheiten_test.sh "$1/bau"
  schritt tls bash tests/windows/tls_test.sh "$1/bau" build
  wineserver -k || true
  # The console against the demo service (built by the Linux build), and its
  # self-update through cmd; each on a display of its own, in this prefix.
  TANDREL_WINE_PRAEFIX="$WINEPREFIX" schritt konsole bash tests/windows/konsole_test.sh "$1/paket" "$1/artefakte"
  TANDREL_WINE_PRAEFIX="$WINEPREFIX" schritt selbst_update bash tests/windows/selbst_update_test.sh "$1/paket" "$1/artefakte"
  # The installer checks that it leaves nothing behind: in a prefix of its own.
  schritt installer bash tests/windows/installer_test.sh --setup "$1"/TandrelClient-*-setup.exe "$1/paket"
' _ "$aus" "$(sed -n 's/^project(TandrelClient VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
