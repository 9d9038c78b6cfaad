#!/usr/bin/env bash
# Writes the icon files of desktop/icons/ again from the window icon's drawing
# (tools/icon), on a virtual display. Needed only when the drawing changes;
# a test compares the files with the drawing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
ordner=build-demo
cmake -S . -B "$ordner" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_BUILD_TESTS=OFF > /dev/null
cmake --build "$ordner" -j"$(nproc)" --target tandrel-icon
mkdir -p desktop/icons
xvfb-run -a "$ordner/tools/icon/tandrel-icon" "$PWD/desktop/icons"
echo "Icons in desktop/icons/."
