#!/usr/bin/env bash
# Sourced by run.sh and screenshots.sh: builds the local demo service in
# $demo, starts it in the background (extra options in TANDREL_DEMO_OPTIONEN),
# stops it by its process id when the calling script ends, and leaves its
# port, token and certificate authority in $port, $token and $ca.

demo_daten="$PWD/$demo/demo-daten"
mkdir -p "$demo_daten"
cmake -S . -B "$demo" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTANDREL_BUILD_TESTS=OFF > /dev/null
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

# The console, built for this service; only the files that read the
# addresses are compiled again when the port changed.
cmake -S . -B "$demo" -DTANDREL_API_URL="https://127.0.0.1:$port/tandrel-api" \
  -DTANDREL_BASIS_URL="https://127.0.0.1:$port/tandrel" -DTANDREL_CA_FILE="$ca" > /dev/null
