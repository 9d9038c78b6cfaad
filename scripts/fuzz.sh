#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer), runs every input of fuzz/korpus once as a
# regression check, and then fuzzes each target for SECONDS (default 60), two
# at a time. Prints the runs and coverage of each target and ends with a
# non-zero status when any input crashed, leaked, hung or hit undefined
# behaviour.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]   # targets: the names of fuzz/*.cpp
#   scripts/fuzz.sh --nur-bauen             # builds the targets only
#
# The inputs a run finds go to build-fuzz/korpus/TARGET (kept, so later runs
# start from them); the input of a finding goes to build-fuzz/funde/TARGET/.
# Once the fault is fixed, it belongs in fuzz/korpus/TARGET/ as a regression.
set -euo pipefail
cd "$(dirname "$0")/.."

ordner=build-fuzz
parallel="${FUZZ_PARALLEL:-2}"

bauen() {
  # Ninja as for the other builds; a folder that another generator set up is set up anew.
  if [ -f "$ordner/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$ordner/CMakeCache.txt"; then
    rm -rf "$ordner"
  fi
  cmake -G Ninja -S fuzz -B "$ordner" -DCMAKE_CXX_COMPILER=clang++ > /dev/null
  cmake --build "$ordner" -j"$(nproc)"
}

if [ "${1:-}" = "--nur-bauen" ]; then
  bauen
  exit 0
fi

sekunden="${1:-60}"
shift || true
if ! [[ "$sekunden" =~ ^[0-9]+$ ]]; then
  echo "fuzz.sh: SECONDS must be a whole number, not '$sekunden'" >&2
  exit 2
fi
if [ $# -gt 0 ]; then
  ziele=("$@")
else
  ziele=()
  for datei in fuzz/*.cpp; do
    ziele+=("$(basename "$datei" .cpp)")
  done
fi
for ziel in "${ziele[@]}"; do
  if [ ! -f "fuzz/$ziel.cpp" ]; then
    echo "fuzz.sh: no target '$ziel' (fuzz/$ziel.cpp)" >&2
    exit 2
  fi
done

bauen

# The targets that read files write them below TMPDIR: a folder in memory where
# there is one, removed at the end even when a target crashed.
arbeit="$(mktemp -d "$([ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/tandrel-fuzz.XXXXXX")"
trap 'rm -rf "$arbeit"' EXIT
export TMPDIR="$arbeit"
# A leak or undefined behaviour ends the run like a crash, with its stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# Inputs beyond a few kilobytes add nothing a reader's bounds do not already cut;
# endpoints are short texts.
max_len() {
  case "$1" in
    endpunkt) echo 1024 ;;
    *) echo 8192 ;;
  esac
}

optionen() {
  local ziel="$1"
  local o=(-timeout=10 -rss_limit_mb=2048 -max_len="$(max_len "$ziel")" -print_final_stats=0)
  [ -f "fuzz/$ziel.dict" ] && o+=(-dict="fuzz/$ziel.dict")
  printf '%s\n' "${o[@]}"
}

# Every stored input once, each on its own: a fault fixed once stays fixed.
regression() {
  local ziel="$1"
  local eingaben=("fuzz/korpus/$ziel"/*)
  [ -e "${eingaben[0]}" ] || return 0
  local protokoll="$arbeit/$ziel.regression.log"
  if ! "$ordner/fuzz_$ziel" $(optionen "$ziel") "${eingaben[@]}" > "$protokoll" 2>&1; then
    echo "FUND  $ziel: an input of fuzz/korpus/$ziel fails again:"
    grep -E '^(Running: |==[0-9]+==ERROR|SUMMARY|.*Annahme verletzt|.*runtime error)' "$protokoll" | tail -n 8 | sed 's/^/      /'
    return 1
  fi
  echo "ok    $ziel: ${#eingaben[@]} stored inputs"
}

fuzzen() {
  local ziel="$1"
  local korpus="$ordner/korpus/$ziel" funde="$ordner/funde/$ziel"
  local protokoll="$ordner/funde/$ziel.log"
  mkdir -p "$korpus" "$funde"
  # New inputs go to the first folder only, so fuzz/korpus stays as checked in.
  local status=0
  "$ordner/fuzz_$ziel" $(optionen "$ziel") -max_total_time="$sekunden" -artifact_prefix="$funde/" \
    "$korpus" "fuzz/korpus/$ziel" > "$protokoll" 2>&1 || status=$?
  local letzte
  letzte="$(grep -E '^#[0-9]+' "$protokoll" | tail -n 1 || true)"
  local runs cov ft execs
  runs="$(sed -E 's/^#([0-9]+).*/\1/' <<< "$letzte")"
  cov="$(grep -oE 'cov: [0-9]+' <<< "$letzte" | cut -d' ' -f2)"
  ft="$(grep -oE 'ft: [0-9]+' <<< "$letzte" | cut -d' ' -f2)"
  execs="$(grep -oE 'exec/s: [0-9]+' <<< "$letzte" | cut -d' ' -f2)"
  if [ "$status" -ne 0 ]; then
    echo "FUND  $ziel after ${runs:-?} runs (log: $protokoll)"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*Annahme verletzt|.*runtime error|artifact_prefix|Test unit written)' \
      "$protokoll" | head -n 6 | sed 's/^/      /'
    return 1
  fi
  printf 'ok    %-20s %9s runs  %7s exec/s  cov %5s  ft %6s\n' "$ziel" "${runs:-?}" "${execs:-?}" "${cov:-?}" "${ft:-?}"
}

# Runs the function for every target, at most $parallel at a time, and prints
# each target's lines together; fails when any run failed.
fuer_alle() {
  local aufgabe="$1" ziel fehler=0
  for ziel in "${ziele[@]}"; do
    (
      status=0
      "$aufgabe" "$ziel" > "$arbeit/$ziel.$aufgabe.out" 2>&1 || status=$?
      echo "$status" > "$arbeit/$ziel.$aufgabe.status"
    ) &
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
      wait -n || true
    done
  done
  wait
  for ziel in "${ziele[@]}"; do
    cat "$arbeit/$ziel.$aufgabe.out"
    [ "$(cat "$arbeit/$ziel.$aufgabe.status")" = 0 ] || fehler=1
  done
  return "$fehler"
}

status=0
echo "== Stored inputs (fuzz/korpus)"
fuer_alle regression || status=1
if [ "$sekunden" -gt 0 ]; then
  echo "== Fuzzing $sekunden s per target, $parallel at a time"
  fuer_alle fuzzen || status=1
fi
if [ "$status" -ne 0 ]; then
  echo "Findings: the inputs are in $ordner/funde/; fix the fault, then add the input to fuzz/korpus/TARGET/."
fi
exit "$status"
