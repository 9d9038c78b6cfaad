#!/usr/bin/env bash
# Cross-builds the Windows x64 console's libraries from pinned Debian source
# packages into a prefix: Tcl and Tk 8.6 (as DLLs, with their script
# libraries), OpenSSL 3, libcurl and SQLite with FTS5 (static). Nothing
# prebuilt for Windows is used: zlib comes from Debian's libz-mingw-w64-dev,
# and the zlib1.dll inside Tcl's tarball is deleted unread.
#
# The prefix is kept in a cache folder outside the clone, named after a digest
# of this script, the source versions and the compiler, so a second run on the
# same machine only prints where it is. Prints the prefix's path as its last line.
#   TANDREL_WINDOWS_CACHE  the cache folder (default ~/.cache/tandrel-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
skript="$PWD/scripts/windows-deps.sh"

# Package, pinned version, and the upstream release a replacement may have if
# the archive no longer holds the pinned one (a security update of the same
# release replaces it there).
QUELLEN=(
  "tcl8.6 8.6.13+dfsg-2 8.6.13"
  "tk8.6 8.6.13-2 8.6.13"
  "openssl 3.0.20-1~deb12u2 3.0."
  "curl 7.88.1-10+deb12u15 7.88.1"
  "sqlite3 3.40.1-2+deb12u2 3.40.1"
)
ziel=x86_64-w64-mingw32
cc="$ziel-gcc-posix"
jobs="$(nproc)"

for werkzeug in "$cc" "$ziel-windres" dpkg-source apt-get; do
  if ! command -v "$werkzeug" > /dev/null; then
    echo "windows-deps: $werkzeug missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done
zlib=/usr/$ziel/lib/libz.a
if [ ! -f "$zlib" ]; then
  echo "windows-deps: $zlib missing (package libz-mingw-w64-dev)" >&2
  exit 1
fi

# apt reads a private list of source archives into a private state folder:
# the machine's own sources stay as they are, and need no deb-src line.
cache="${TANDREL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tandrel-windows}"
apt_ordner="$cache/apt"
mkdir -p "$apt_ordner/lists/partial" "$cache/quellen"
cat > "$apt_ordner/sources.list" << 'EOF'
deb-src http://deb.debian.org/debian bookworm main
deb-src http://deb.debian.org/debian bookworm-updates main
deb-src http://deb.debian.org/debian-security bookworm-security main
EOF
apt_optionen=(-o "Dir::Etc::SourceList=$apt_ordner/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_ordner/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)

# The version that is used: the pinned one where the archive has its source
# package, else the newest of the same upstream release that downloads.
index_gelesen=""
version_waehlen() {
  local paket="$1" gepinnt="$2" reihe="$3" v
  if [ -f "$cache/quellen/${paket}_${gepinnt#*:}.dsc" ]; then
    echo "$gepinnt"
    return
  fi
  if [ -z "$index_gelesen" ]; then
    apt-get "${apt_optionen[@]}" -qq update >&2
    index_gelesen=1
  fi
  local kandidaten
  kandidaten="$(apt-cache "${apt_optionen[@]}" showsrc "$paket" 2> /dev/null | sed -n 's/^Version: //p' | sort -u)"
  if grep -qxF "$gepinnt" <<< "$kandidaten"; then
    echo "$gepinnt"
    return
  fi
  while read -r v; do
    if [ -n "$v" ] && [[ "${v#*:}" == "$reihe"* ]]; then
      echo "$v"
      return
    fi
  done < <(sort -rV <<< "$kandidaten")
  echo "windows-deps: no source package of $paket $reihe in the archive (pinned: $gepinnt)" >&2
  return 1
}

holen() {
  local paket="$1" version="$2"
  if [ -f "$cache/quellen/${paket}_${version#*:}.dsc" ]; then return 0; fi
  (cd "$cache/quellen" && apt-get "${apt_optionen[@]}" -qq source --download-only "$paket=$version" > /dev/null)
}

versionen=()
for eintrag in "${QUELLEN[@]}"; do
  read -r paket gepinnt reihe <<< "$eintrag"
  version="$(version_waehlen "$paket" "$gepinnt" "$reihe")"
  if [ "$version" != "$gepinnt" ]; then
    echo "windows-deps: $paket $gepinnt is no longer in the archive; using $version" >&2
  fi
  if ! holen "$paket" "$version"; then
    # An index can name a version whose files the mirror no longer holds.
    echo "windows-deps: $paket $version does not download" >&2
    exit 1
  fi
  versionen+=("$paket=$version")
done

schluessel="$({
  printf '%s\n' "${versionen[@]}"
  sha256sum "$skript" | cut -d' ' -f1
  "$cc" --version | head -1
  sha256sum "$zlib" | cut -d' ' -f1
} | sha256sum | cut -c1-16)"
prefix="$cache/prefix-$schluessel"
if [ -f "$prefix/.fertig" ]; then
  echo "$prefix"
  exit 0
fi

# Built in place, under its final name (Tcl and curl write it into their
# files); only the mark at the end makes it count as done.
bau="$(mktemp -d "$cache/bau.XXXXXX")"
trap 'rm -rf "$bau"' EXIT
neu="$prefix"
rm -rf "$neu"
mkdir -p "$neu/include" "$neu/lib" "$neu/bin"

auspacken() {
  local paket="$1" version
  version="$(printf '%s\n' "${versionen[@]}" | sed -n "s/^$paket=//p")"
  dpkg-source --no-check -x "$cache/quellen/${paket}_${version#*:}.dsc" "$bau/$paket" > /dev/null
}
for eintrag in "${QUELLEN[@]}"; do auspacken "${eintrag%% *}"; done

bau_tcl() {
  cd "$bau/tcl8.6"
  # The tarball carries a Windows zlib build; Tcl links Debian's static zlib instead.
  rm -f compat/zlib/win32/*.dll compat/zlib/win64/*.dll compat/zlib/win64-arm/*.dll \
    compat/zlib/win32/*.lib compat/zlib/win64/*.lib compat/zlib/win64-arm/*.lib compat/zlib/win*/*.a
  cd win
  ./configure --host=$ziel --enable-64bit --enable-threads --prefix="$neu" CC="$cc" > /dev/null
  sed -i -e 's#^SHARED_LIBRARIES[[:space:]]*=.*#SHARED_LIBRARIES = $(TCL_DLL_FILE)#' \
    -e "s#\$(shell \$(CYGPATH) '\${ZLIB_DIR_NATIVE}/win64/libz.dll.a')#$zlib#" \
    -e 's#for i in $(TCL_DLL_FILE) $(ZLIB_DLL_FILE) $(TCLSH)#for i in $(TCL_DLL_FILE) $(TCLSH)#' Makefile
  if grep -q '^LIBS.*libz.dll.a' Makefile; then
    echo "windows-deps: Tcl's Makefile still links the tarball's zlib" >&2
    return 1
  fi
  make -j"$jobs" binaries libraries > /dev/null
  make install-binaries install-libraries > /dev/null
}
bau_tk() {
  cd "$bau/tk8.6/win"
  ./configure --host=$ziel --enable-64bit --enable-threads --prefix="$neu" --with-tcl="$neu/lib" CC="$cc" > /dev/null
  make -j"$jobs" binaries libraries > /dev/null
  make install-binaries install-libraries > /dev/null
}
bau_openssl() {
  cd "$bau/openssl"
  # Without the ciphers and protocols no connection of the console offers,
  # which also saves a fifth of the build's time.
  ./Configure mingw64 --cross-compile-prefix=$ziel- CC=gcc-posix --prefix="$neu" --libdir=lib \
    no-shared no-tests no-legacy no-engine no-module no-dso no-ssl3 no-comp no-srp no-psk no-idea no-seed \
    no-camellia no-whirlpool no-md4 no-mdc2 no-rc2 no-rc4 no-rc5 no-bf no-cast no-sm2 no-sm3 no-sm4 no-gost \
    no-ts no-srtp no-cms no-ocsp no-siphash no-aria no-blake2 no-dsa no-ui-console no-dtls no-sctp no-cmp \
    no-rfc3779 no-ct > /dev/null
  make -j"$jobs" build_libs > /dev/null
  make install_dev > /dev/null
}
# curl without the protocols the console never speaks; the resolver runs on
# Windows threads, so no libwinpthread-1.dll comes in.
bau_curl() {
  mkdir -p "$bau/curl/quer"
  cd "$bau/curl/quer"
  ../configure --host=$ziel CC="$cc" --prefix="$neu" --disable-shared --enable-static \
    --with-openssl="$neu" --with-zlib=/usr/$ziel --disable-pthreads \
    --without-libpsl --without-brotli --without-zstd --without-nghttp2 --without-libidn2 \
    --without-librtmp --without-libssh2 --disable-ldap --disable-ldaps --disable-rtsp --disable-dict \
    --disable-telnet --disable-tftp --disable-pop3 --disable-imap --disable-smtp --disable-gopher \
    --disable-mqtt --disable-smb --disable-ftp --disable-file --disable-manual --disable-docs \
    --disable-ntlm --enable-ipv6 LIBS="-lws2_32 -lcrypt32 -lbcrypt" > /dev/null
  make -j"$jobs" -C lib > /dev/null
  make -C lib install > /dev/null
  make -C include install > /dev/null
}
# The amalgamation is generated by native tools and then compiled on its own:
# SQLite's cross build would otherwise compile for Unix.
bau_sqlite() {
  mkdir -p "$bau/sqlite3/nativ"
  cd "$bau/sqlite3/nativ"
  ../configure --disable-tcl > /dev/null
  make -j"$jobs" sqlite3.c > /dev/null
  "$cc" -O2 -c sqlite3.c -o sqlite3.o -DSQLITE_ENABLE_FTS5 -DSQLITE_THREADSAFE=1 -DSQLITE_DQS=0 -DSQLITE_WIN64=1
  $ziel-ar rcs "$neu/lib/libsqlite3.a" sqlite3.o
  cp sqlite3.h sqlite3ext.h "$neu/include/"
}

# Three chains side by side; each writes its own log, shown when it fails.
kette() {
  local name="$1" schritt
  shift
  for schritt in "$@"; do
    # In the background and waited for, so that set -e holds inside the step:
    # as the condition of an if it would not.
    ("bau_$schritt") > "$bau/$schritt.log" 2>&1 &
    if ! wait $!; then
      echo "windows-deps: building $schritt failed:" >&2
      tail -n 40 "$bau/$schritt.log" >&2
      return 1
    fi
  done
  echo "windows-deps: $name built" >&2
}
kette Tcl/Tk tcl tk &
tcl_pid=$!
kette OpenSSL/curl openssl curl &
curl_pid=$!
status=0
kette SQLite sqlite || status=1
wait "$tcl_pid" || status=1
wait "$curl_pid" || status=1
[ "$status" -eq 0 ] || exit 1

# Header-only libraries the console includes: copies, since pointing the
# cross compiler at /usr/include would bring glibc's headers in.
cp -r /usr/include/nlohmann "$neu/include/"
cp /usr/include/cxxopts.hpp "$neu/include/"
rm -rf "$neu/share" "$neu/lib/"*.la
printf '%s\n' "${versionen[@]}" > "$neu/VERSIONEN"
touch "$neu/.fertig"
# Older prefixes of this cache are left behind by a change of versions or script.
find "$cache" -maxdepth 1 -name 'prefix-*' ! -name "prefix-$schluessel" -exec rm -rf {} +
echo "$prefix"
