#!/usr/bin/env bash
# Compiles the Windows-only sources with the MinGW-w64 cross compiler, so that code which
# never builds on Linux still has to compile. Object files are thrown away: without the
# Windows builds of Tcl/Tk nothing could be linked, and the Linux Tcl headers are enough
# for the declarations that the title bar code needs.
set -euo pipefail
cd "$(dirname "$0")/.."

# The posix thread model brings std::mutex and std::thread, which the toolkit layer's
# headers use; the win32 model of older compilers lacks them.
cxx=""
for kandidat in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-g++; do
  if command -v "$kandidat" > /dev/null 2>&1; then
    cxx="$kandidat"
    break
  fi
done
if [ -z "$cxx" ]; then
  echo "windows-check: x86_64-w64-mingw32-g++ missing (package g++-mingw-w64-x86-64)" >&2
  exit 1
fi

tcl_include="$(pkg-config --cflags-only-I tcl8.6 2>/dev/null || echo -I/usr/include/tcl8.6)"

dateien=(
  src/settings/neustart.cpp
  src/settings/neustart_windows.cpp
  src/settings/browser.cpp
  src/settings/browser_windows.cpp
  src/tk/platform_titlebar.cpp
  src/tk/fenster_dringlich.cpp
  src/files/datei_zugriff.cpp
)

fehler=0
for datei in "${dateien[@]}"; do
  # shellcheck disable=SC2086
  if ! "$cxx" -std=c++20 -c -o /dev/null -Wall -Wextra -Werror -Isrc $tcl_include "$datei"; then
    echo "windows-check: $datei does not compile for Windows" >&2
    fehler=1
  fi
done
if [ "$fehler" -ne 0 ]; then
  exit 1
fi
echo "windows-check: ${#dateien[@]} files compile for Windows"
