#!/usr/bin/env bash
# Compiles every source of the program with the MinGW-w64 cross compiler, so that code
# which never builds on Linux still has to compile, and no portable file reaches for a
# header only Linux has. Which files those are comes from the tree, not from a list:
# `_posix.cpp` files never build on Windows (src/CMakeLists.txt leaves them out there).
# Object files are thrown away: without the Windows builds of Tcl/Tk, SQLite and libcurl
# nothing could be linked, and the declarations of their portable C headers are enough.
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

# The cross compiler has none of the libraries' headers. A scratch folder lends it the
# Linux copies of those that are the same on every platform, and nothing else: all of
# /usr/include would bring glibc's headers in place of MinGW's.
leihgabe="$(mktemp -d)"
trap 'rm -rf "$leihgabe"' EXIT
kopf_leihen() {
  local quelle
  for quelle in "$@"; do
    if [ -e "$quelle" ]; then
      ln -s "$quelle" "$leihgabe/$(basename "$quelle")"
      return 0
    fi
  done
  echo "windows-check: none of $* found" >&2
  exit 1
}
kopf_leihen /usr/include/nlohmann
kopf_leihen /usr/include/sqlite3.h
kopf_leihen /usr/include/x86_64-linux-gnu/curl /usr/include/curl
kopf_leihen /usr/include/cxxopts.hpp
# Tk's Windows build installs Xlib headers of its own beside tk.h; the X11 ones
# declare the same names, which is all the toolkit layer's sources need from them.
kopf_leihen /usr/include/X11
# OpenSSL's headers are portable but for the two that the Linux build generates,
# which Debian keeps in the multiarch folder: one folder lends both halves.
mkdir "$leihgabe/openssl"
for quelle in /usr/include/openssl/* /usr/include/x86_64-linux-gnu/openssl/*; do
  if [ -e "$quelle" ]; then ln -sf "$quelle" "$leihgabe/openssl/$(basename "$quelle")"; fi
done
if [ ! -e "$leihgabe/openssl/evp.h" ]; then
  echo "windows-check: OpenSSL's headers missing (package libssl-dev)" >&2
  exit 1
fi
tcl_include="$(pkg-config --cflags-only-I tcl8.6 2>/dev/null || echo -I/usr/include/tcl8.6)"

# CMake writes the build settings header; any values serve for compiling.
mkdir -p "$leihgabe/generated"
sed -e 's/@TANDREL_[A-Z_]*@//' -e 's/#cmakedefine01 \(.*\)/#define \1 0/' \
  src/app/build_config.hpp.in > "$leihgabe/generated/build_config.hpp"

mapfile -t dateien < <(find src -name '*.cpp' ! -name '*_posix.cpp' | sort)

# One compiler per core: each file is compiled on its own, and the files of
# the check add up to three minutes on one core.
# The lent headers count as the system's, as they do on Linux: their own warnings
# are not this program's to fix.
uebersetzen() {
  # shellcheck disable=SC2086
  if ! "$cxx" -std=c++20 -c -o /dev/null -Wall -Wextra -Werror -Isrc -isystem "$leihgabe" -I"$leihgabe/generated" \
      $tcl_include "$1"; then
    echo "windows-check: $1 does not compile for Windows" >&2
    return 1
  fi
}
export -f uebersetzen
export cxx leihgabe tcl_include
if ! printf '%s\0' "${dateien[@]}" | xargs -0 -n 1 -P "$(nproc)" bash -c 'uebersetzen "$1"' _; then
  exit 1
fi
echo "windows-check: ${#dateien[@]} files compile for Windows"
