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
  wineboot -i > /dev/null 2>&1
  bash tests/windows/einheiten_test.sh "$1/bau"
  wineserver -k || true
  # The console against the demo service (built by the Linux build), and its
  # self-update through cmd; each on a display of its own, in this prefix.
  TANDREL_WINE_PRAEFIX="$WINEPREFIX" bash tests/windows/konsole_test.sh "$1/paket" "$1/artefakte"
  TANDREL_WINE_PRAEFIX="$WINEPREFIX" bash tests/windows/selbst_update_test.sh "$1/paket" "$1/artefakte"
  # The installer checks that it leaves nothing behind: in a prefix of its own.
  bash tests/windows/installer_test.sh --setup "$1"/TandrelClient-*-setup.exe "$1/paket"
' _ "$aus"
