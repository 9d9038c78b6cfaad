#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the console needs.
# Does nothing when they are all present already.
set -euo pipefail

PAKETE=(
  build-essential cmake pkg-config
  ccache  # compiler cache: a second run of the tests recompiles only what changed
  ninja-build  # starts a library's users compiling before the library is linked
  tcl8.6-dev tk8.6-dev
  tk8.6  # wish, for the pool benchmark's pure Tcl/Tk comparison
  libcurl4-openssl-dev libssl-dev openssl
  nlohmann-json3-dev libcpp-httplib-dev
  libcxxopts-dev  # the command line parser (header only)
  libgtest-dev googletest
  xvfb xauth
  g++-mingw-w64-x86-64  # cross compiler of the Windows console (scripts/windows.sh)
  libz-mingw-w64-dev  # zlib for Windows, linked into Tcl and libcurl there
  dpkg-dev  # dpkg-source: unpacks the Debian source packages the Windows libraries are built from
  nsis  # makensis: the Windows installer (desktop/windows/installer.nsi)
  wine wine64  # the Windows programs and the installer's test (tests/windows/) run under Wine
  openbox  # a reparenting window manager: the urgency hint's test checks the window that it manages
  x11-utils  # xwininfo: the installer's test waits for the installed program's window
  clang libclang-rt-dev  # the fuzz targets: libFuzzer and clang's sanitizer runtimes
  clang-format  # git clang-format: the test command checks the format of the lines a change touches
  clang-tidy  # scripts/tidy.sh, run by hand (not by the test command)
  desktop-file-utils appstream  # the test of the desktop entry and the AppStream metadata
  libglib2.0-dev  # GDBus: the desktop notification is sent through it, loaded on first use
  dbus-daemon  # a private session bus for the notification tests
  libsqlite3-dev  # the run history: one SQLite database with a full-text index (FTS5)
  procps  # pgrep: the test command ends the builds it began in the background when it stops early
  nginx-light  # a real TLS reverse proxy (HTTP/2, gzip, its own error pages) for the service link's tests
  xdotool  # the Windows console's tests under Wine press its keys as a user does
  sqlite3  # and read its run history back
  imagemagick  # and look at its window and keep screenshots of it
)

fehlend=()
for p in "${PAKETE[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    fehlend+=("$p")
  fi
done

if [ ${#fehlend[@]} -gt 0 ]; then
  echo "Installing: ${fehlend[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${fehlend[@]}"
fi
