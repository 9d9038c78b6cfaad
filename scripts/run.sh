#!/usr/bin/env bash
# Installs what is missing, builds the console and the local demo service,
# starts the service and runs the console against it. The console keeps its
# token and its run history in a demo home folder of its own, never in the user's.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
demo=build-demo
source scripts/demo-dienst.sh
cmake --build "$demo" -j"$(nproc)" --target tandrel-client

demo_home="$PWD/$demo/demo-home"
mkdir -p "$demo_home"
( umask 077 && printf '{"token": "%s"}\n' "$token" > "$demo_home/.tandrel_client.json" )

konsole=("$demo/src/tandrel-client" --api "$api" --basis "$basis" --ca-datei "$ca")
# The run history goes into the demo home too, never into the user's data folder.
export XDG_DATA_HOME="$demo_home/.local/share"
echo "Konsole gegen den Demo-Dienst auf Port $port."
if [ -z "${DISPLAY:-}" ]; then
  echo "No X display: starting the console on a virtual one." >&2
  HOME="$demo_home" xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" "${konsole[@]}"
else
  HOME="$demo_home" "${konsole[@]}"
fi
