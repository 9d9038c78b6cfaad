#!/usr/bin/env bash
# Both builds of the console trust the same way. tandrel_tls_probe, one source
# built for Linux and for Windows, fetches from the demo service through the
# console's own service link; each case asks the Linux probe and the Windows
# probe under Wine, and both must give the expected answer:
#   tests/windows/tls_test.sh <Windows build folder> <Linux build folder>
# (the CMake build folder of scripts/windows.sh, and one with the Linux tests and
# the demo service built). A Wine prefix made and booted by the caller is taken
# from WINEPREFIX; without one the script makes its own.
set -euo pipefail
win_probe="$1/tests/windows/tandrel_tls_probe.exe"
linux_probe="$2/tests/tandrel_tls_probe"
demo_exe="$2/tools/demo-service/tandrel-demo-service"
for datei in "$win_probe" "$linux_probe" "$demo_exe"; do
  if [ ! -x "$datei" ] && [ ! -f "$datei" ]; then
    echo "tls_test: $datei missing" >&2
    exit 1
  fi
done

ordner="$(mktemp -d)"
demo_pid=""
wurzel_schluessel=""
gesperrt_schluessel=""
eigener_prefix=false
aufraeumen() {
  for schluessel in "$wurzel_schluessel" "$gesperrt_schluessel"; do
    if [ -n "$schluessel" ]; then wine reg delete "$schluessel" /f > /dev/null 2>&1 || true; fi
  done
  if [ -n "$demo_pid" ]; then
    kill "$demo_pid" 2> /dev/null || true
    wait "$demo_pid" 2> /dev/null || true
  fi
  if $eigener_prefix; then wineserver -k 2> /dev/null || true; fi
  rm -rf "$ordner"
}
trap aufraeumen EXIT

export WINEDEBUG=-all
# No dialog offers to install Mono or Gecko, which nothing here needs.
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="$ordner/wine"
  eigener_prefix=true
  wineboot -i > /dev/null 2>&1
fi

"$demo_exe" --daten "$ordner/demo" > "$ordner/demo.log" 2>&1 &
demo_pid=$!
frist=$((SECONDS + 20))
until [ -s "$ordner/demo/dienst.json" ]; do
  if ! kill -0 "$demo_pid" 2> /dev/null; then
    echo "tls_test: the demo service did not start:" >&2
    cat "$ordner/demo.log" >&2
    exit 1
  fi
  if [ "$SECONDS" -ge "$frist" ]; then
    echo "tls_test: the demo service wrote no dienst.json within 20 s" >&2
    exit 1
  fi
  sleep 0.05
done
port="$(grep -o '"port": *[0-9]*' "$ordner/demo/dienst.json" | grep -o '[0-9]*$')"
ca="$ordner/demo/ca.pem"

# A port on which nothing listens: port 1, which no test here opens.
leer=1
if (exec 3<> "/dev/tcp/127.0.0.1/$leer") 2> /dev/null; then
  echo "tls_test: something listens on 127.0.0.1:$leer, which the test needs unused" >&2
  exit 1
fi
echo "kein Zertifikat" > "$ordner/kein_zertifikat.pem"
# A root of its own that signed nothing the demo service shows.
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 2 -subj "/CN=Fremde Wurzel" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
  -keyout "$ordner/fremd.key" -out "$ordner/fremde_ca.pem" 2> /dev/null

# Wine shows the root folder of Linux as drive Z:.
windows_pfad() { printf 'Z:%s' "${1//\//\\}"; }

fehler=0
fall() {
  local name="$1" adresse="$2" datei="$3" erwartet="$4" linux windows
  local -a linux_aufruf=("$linux_probe" "$adresse") windows_aufruf=("$win_probe" "$adresse")
  if [ -n "$datei" ]; then
    linux_aufruf+=("$datei")
    windows_aufruf+=("$(windows_pfad "$datei")")
  fi
  linux="$("${linux_vorsatz[@]}" "${linux_aufruf[@]}" 2>&1)" || linux="$linux (Exit-Status $?)"
  windows="$(wine "${windows_aufruf[@]}" 2>&1 | tr -d '\r')" || windows="$windows (Exit-Status $?)"
  printf '%-34s | %-40s | %s\n' "$name" "$linux" "$windows"
  if [ "$linux" != "$erwartet" ] || [ "$windows" != "$erwartet" ]; then
    echo "tls_test: $name: expected \"$erwartet\" from both" >&2
    fehler=1
  fi
}

ip="https://127.0.0.1:$port/tandrel"
name="https://localhost:$port/tandrel"
kein_vertrauen="Zertifikat nicht vertrauenswürdig"
linux_vorsatz=(env)
printf '%-34s | %-40s | %s\n' "Fall" "Linux" "Windows (Wine)"
fall "IP-Adresse, Demo-CA" "$ip" "$ca" "ok"
fall "localhost, Demo-CA" "$name" "$ca" "ok"
fall "Serverzertifikat als Wurzel" "$ip" "$ordner/demo/server.pem" "ok"
fall "IP-Adresse ohne Demo-CA" "$ip" "" "$kein_vertrauen"
fall "localhost ohne Demo-CA" "$name" "" "$kein_vertrauen"
fall "fremde Wurzel" "$ip" "$ordner/fremde_ca.pem" "$kein_vertrauen"
# curl resolves every name under localhost to loopback itself, on both systems;
# the certificate names localhost alone.
fall "Name nicht im Zertifikat" "https://probe.localhost:$port/tandrel" "$ca" "Zertifikat passt nicht zum Host"
fall "Port ohne Dienst" "https://127.0.0.1:$leer/tandrel" "$ca" "keine Verbindung zum Dienst"
fall "IPv6-Loopback, Dienst nur auf IPv4" "https://[::1]:$port/tandrel" "$ca" "keine Verbindung zum Dienst"
fall "CA-Datei ohne Zertifikat" "$ip" "$ordner/kein_zertifikat.pem" \
  "tandrel-client: Zertifikatsdatei aus --ca-datei enthält kein PEM-Zertifikat"
fall "CA-Datei fehlt" "$ip" "$ordner/fehlt.pem" "tandrel-client: Zertifikatsdatei aus --ca-datei nicht lesbar"

# The demo CA as a root of the system, without --ca-datei. Linux: the probe
# reads the CA bundle libcurl was built with; a mount namespace of its own
# shows it a bundle of the demo CA alone, the machine's file stays untouched.
bundle="$(curl-config --ca)"
if [ -z "$bundle" ] || [ ! -f "$bundle" ]; then
  echo "tls_test: libcurl names no CA bundle (curl-config --ca)" >&2
  exit 1
fi
if unshare -m true 2> /dev/null; then
  linux_vorsatz=(unshare -m)
elif unshare -r -m true 2> /dev/null; then
  linux_vorsatz=(unshare -r -m)
else
  echo "tls_test: no mount namespace (unshare -m) for the case of the system's roots" >&2
  exit 1
fi
linux_vorsatz+=(sh -c 'mount --bind "$0" "$1" && shift && exec "$@"' "$ca" "$bundle")
# Windows: the user's certificate store "ROOT", where an installed root goes,
# holds each certificate as a property blob under its SHA-1 thumbprint: the
# encoded certificate is property 32.
le32() { printf '%08x' "$1" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/'; }
der="$(openssl x509 -in "$ca" -outform DER | od -An -v -tx1 | tr -d ' \n')"
daumen="$(openssl x509 -in "$ca" -noout -fingerprint -sha1 | sed 's/.*=//; s/://g')"
blob="$(le32 32)$(le32 1)$(le32 $((${#der} / 2)))$der"
speicher="HKCU\\Software\\Microsoft\\SystemCertificates"
wurzel_schluessel="$speicher\\Root\\Certificates\\$daumen"
wine reg add "$wurzel_schluessel" /v Blob /t REG_BINARY /d "$blob" /f > /dev/null
fall "Demo-CA als Systemwurzel" "$ip" "" "ok"
fall "Demo-CA als Systemwurzel, localhost" "$name" "" "ok"
# Windows withdraws trust from a root by putting it into the store
# "Disallowed" as well; Debian's bundle simply leaves such a root out.
gesperrt_schluessel="$speicher\\Disallowed\\Certificates\\$daumen"
wine reg add "$gesperrt_schluessel" /v Blob /t REG_BINARY /d "$blob" /f > /dev/null
linux_vorsatz=(env)
fall "Systemwurzel, unter Windows gesperrt" "$ip" "" "$kein_vertrauen"
wine reg delete "$gesperrt_schluessel" /f > /dev/null
wine reg delete "$wurzel_schluessel" /f > /dev/null
wurzel_schluessel=""
gesperrt_schluessel=""
linux_vorsatz=(env)
fall "Systemwurzel wieder entfernt" "$ip" "" "$kein_vertrauen"

if [ "$fehler" -ne 0 ]; then
  echo "tls_test: the two builds do not trust alike" >&2
  exit 1
fi
echo "tls_test: both builds trust alike"
