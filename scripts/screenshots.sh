#!/usr/bin/env bash
# Saves the README's screenshots into docs/: the console against the local
# demo service on a virtual display of 1200x900, each core tab and the
# settings window.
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
( umask 077 && printf '{"token": "%s"}\n' "$token" > "$foto_home/.tandrel_client.json" )
mkdir -p docs
xvfb-run -a -s "-screen 0 1200x900x24 -noreset" "$demo/tools/bildschirmfotos/tandrel-bildschirmfotos" \
  "$api" "$basis" "$ca" "$foto_home" "$PWD" "$PWD/docs"
echo "Bildschirmfotos in docs/."
