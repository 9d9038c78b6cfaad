#!/usr/bin/env bash
# Sourced by run.sh and screenshots.sh: builds the local demo service in
# $demo, starts it in the background (extra options in TANDREL_DEMO_OPTIONEN),
# stops it by its process id when the calling script ends, and leaves its
# port, token and certificate authority in $port, $token and $ca, and its two
# addresses in $api and $basis.

demo_daten="$PWD/$demo/demo-daten"
mkdir -p "$demo_daten"
# The build settings keep their defaults: the console is given the addresses
# at start. (-U drops what an older version of this script set.)
cmake -S . -B "$demo" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_BUILD_TESTS=OFF \
  -UTANDREL_API_URL -UTANDREL_BASIS_URL -UTANDREL_CA_FILE > /dev/null
cmake --build "$demo" -j"$(nproc)" --target tandrel-demo-service

rm -f "$demo_daten/dienst.json"
# shellcheck disable=SC2086  # the options are meant to split into words
"$demo/tools/demo-service/tandrel-demo-service" --daten "$demo_daten" ${TANDREL_DEMO_OPTIONEN:-} &
dienst_pid=$!
trap 'kill "$dienst_pid" 2>/dev/null || true; wait "$dienst_pid" 2>/dev/null || true' EXIT

for _ in $(seq 200); do
  [ -s "$demo_daten/dienst.json" ] && break
  kill -0 "$dienst_pid" 2>/dev/null || { echo "Der Demo-Dienst startete nicht." >&2; exit 1; }
  sleep 0.05
done
[ -s "$demo_daten/dienst.json" ] || { echo "Der Demo-Dienst meldete sich nicht." >&2; exit 1; }

dienst="$(cat "$demo_daten/dienst.json")"
port="$(printf '%s' "$dienst" | grep -o '"port": *[0-9]*' | grep -o '[0-9]*$')"
token="$(printf '%s' "$dienst" | grep -o '"token": *"[0-9A-Za-z]*"' | sed 's/.*"\([0-9A-Za-z]*\)"$/\1/')"
ca="$demo_daten/ca.pem"

# The console takes these at start (--api, --basis, --ca-datei), so it is
# built once, whatever port the service got.
api="https://127.0.0.1:$port/tandrel-api"
basis="https://127.0.0.1:$port/tandrel"
