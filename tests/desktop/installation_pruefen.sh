#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop finds
# there: the executable beside its plug-ins with a link in bin/, the desktop
# entry starting that executable, the icon in every size of the hicolor theme
# and the AppStream metadata; the entry and the metadata pass their
# validators.
# Arguments: build folder, install folder of the program (lib/tandrel-client),
# bin folder, data folder (all relative to the prefix), application id.
set -euo pipefail

build="$1"
programm_ordner="$2"
bin_ordner="$3"
daten_ordner="$4"
id="$5"

praefix="$(mktemp -d)"
trap 'rm -rf "$praefix"' EXIT
fehler=0
falsch() {
  echo "FEHLER: $*" >&2
  fehler=1
}

cmake --install "$build" --prefix "$praefix" > /dev/null

programm="$praefix/$programm_ordner/tandrel-client"
[ -f "$programm" ] && [ -x "$programm" ] || falsch "$programm_ordner/tandrel-client fehlt"
[ -f "$praefix/$programm_ordner/module/notizen/plugin.tcl" ] || falsch "$programm_ordner/module/ fehlt"
link="$praefix/$bin_ordner/tandrel-client"
[ -L "$link" ] || falsch "$bin_ordner/tandrel-client ist keine Verknüpfung"
[ "$(readlink -f "$link")" = "$(readlink -f "$programm")" ] || falsch "$bin_ordner/tandrel-client zeigt nicht auf das Programm"
version="$("$link" --version)" || falsch "$bin_ordner/tandrel-client --version schlug fehl"

eintrag="$praefix/$daten_ordner/applications/$id.desktop"
if [ -f "$eintrag" ]; then
  desktop-file-validate "$eintrag" || falsch "desktop-file-validate lehnt den Eintrag ab"
  grep -qx "Exec=$praefix/$bin_ordner/tandrel-client" "$eintrag" || falsch "Exec nennt nicht das installierte Programm"
  grep -qx "TryExec=$praefix/$bin_ordner/tandrel-client" "$eintrag" || falsch "TryExec nennt nicht das installierte Programm"
  grep -qx "Icon=$id" "$eintrag" || falsch "Icon ist nicht $id"
  grep -q "^StartupWMClass=." "$eintrag" || falsch "StartupWMClass fehlt"
else
  falsch "applications/$id.desktop fehlt"
fi

# Width and height stand big-endian in bytes 16 to 23 of a PNG file.
png_groesse() {
  od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d", $3 * 256 + $4, $7 * 256 + $8 }'
}
for seite in 32 64 128 256; do
  icon="$praefix/$daten_ordner/icons/hicolor/${seite}x${seite}/apps/$id.png"
  if [ -f "$icon" ]; then
    [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || falsch "$icon ist kein PNG"
    [ "$(png_groesse "$icon")" = "${seite}x${seite}" ] || falsch "$icon ist nicht ${seite}x${seite}"
  else
    falsch "hicolor/${seite}x${seite}/apps/$id.png fehlt"
  fi
done
svg="$praefix/$daten_ordner/icons/hicolor/scalable/apps/$id.svg"
grep -q "<svg" "$svg" 2> /dev/null || falsch "hicolor/scalable/apps/$id.svg fehlt"

metainfo="$praefix/$daten_ordner/metainfo/$id.metainfo.xml"
if [ -f "$metainfo" ]; then
  appstreamcli validate --no-net "$metainfo" > /dev/null || {
    appstreamcli validate --no-net "$metainfo" >&2 || true
    falsch "appstreamcli lehnt die Metadaten ab"
  }
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || falsch "launchable nennt nicht $id.desktop"
  grep -q "<release version=\"${version##* }\"" "$metainfo" || falsch "keine Veröffentlichung der Version ${version##* }"
else
  falsch "metainfo/$id.metainfo.xml fehlt"
fi

[ "$fehler" -eq 0 ] && echo "Installation in $praefix geprüft."
exit "$fehler"
