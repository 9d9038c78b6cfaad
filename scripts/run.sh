#!/usr/bin/env bash
# Installs what is missing, builds, and starts the console.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)" --target tandrel-client

if [ -z "${DISPLAY:-}" ]; then
  echo "No X display: starting the console on a virtual one." >&2
  exec xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" build/src/tandrel-client
fi
exec build/src/tandrel-client
