#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test; GUI tests run on a
# virtual display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"

# -noreset: without it every new X client waits for a server reset.
xvfb-run -a -s "-screen 0 1600x1200x24 -noreset" \
  ctest --test-dir build --output-on-failure -j"$(nproc)"
