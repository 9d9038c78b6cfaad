#!/usr/bin/env bash
# Builds the Windows x64 console into build-windows/: the cross-built libraries
# (scripts/windows-deps.sh, cached outside the clone), TandrelClient.exe with
# the unit tests that run under Wine, the application folder (paket/) and the
# installer TandrelClient-<version>-setup.exe.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
prefix="$(bash scripts/windows-deps.sh | tail -n 1)"
aus=build-windows
bau="$aus/bau"
# A build folder of another prefix (other sources or compiler) is set up anew.
if [ -f "$bau/CMakeCache.txt" ] && ! grep -qxF "TANDREL_WINDOWS_PREFIX:PATH=$prefix" "$bau/CMakeCache.txt"; then
  rm -rf "$bau"
fi
cmake -G Ninja -S . -B "$bau" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake "-DTANDREL_WINDOWS_PREFIX=$prefix" \
  -DCMAKE_BUILD_TYPE=Release -DTANDREL_DISTRIBUTED=ON > /dev/null
cmake --build "$bau" -j"$(nproc)"

rm -rf "$aus/paket"
cmake --install "$bau" --prefix "$aus/paket" > /dev/null
echo "windows: $aus/paket/bin/TandrelClient.exe"

# The installer: per user, with a Start-menu entry and an uninstaller.
version="$(sed -n 's/^project(TandrelClient VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)"
makensis -V2 "-DVERSION=$version" "-DQUELLE=$PWD/$aus/paket" "-DAUSGABE=$PWD/$aus/TandrelClient-$version-setup.exe" \
  "$PWD/desktop/windows/installer.nsi"
echo "windows: $aus/TandrelClient-$version-setup.exe"
