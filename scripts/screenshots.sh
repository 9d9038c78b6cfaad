#!/usr/bin/env bash
# Saves the README's screenshots into docs/: the console against the local
# demo service on a virtual display of 1200x900: the first run without a key,
# each core tab and the settings window.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
if ! command -v import > /dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends imagemagick
fi
demo=build-demo
# The settings window then shows the update offer.
TANDREL_DEMO_OPTIONEN="${TANDREL_DEMO_OPTIONEN:---neue-version}"
source scripts/demo-dienst.sh
cmake --build "$demo" -j"$(nproc)" --target tandrel-bildschirmfotos

foto_home="$(mktemp -d)"
trap 'rm -rf "$foto_home"; kill "$dienst_pid" 2>/dev/null || true; wait "$dienst_pid" 2>/dev/null || true' EXIT
# The home folder starts without a token file: the first screenshot shows
# the first run, then the tool types in the key kept beside it.
mkdir -p "$foto_home/home"
( umask 077 && printf '%s' "$token" > "$foto_home/schluessel" )
mkdir -p docs
xvfb-run -a -s "-screen 0 1200x900x24 -noreset" "$demo/tools/bildschirmfotos/tandrel-bildschirmfotos" \
  "$api" "$basis" "$ca" "$foto_home/home" "$PWD" "$PWD/docs" "$foto_home/schluessel"
echo "Bildschirmfotos in docs/."
