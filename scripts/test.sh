#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite,
# the unit suite under AddressSanitizer + UndefinedBehaviorSanitizer, the fuzz
# targets of the readers (stored inputs, then a short run of each), and the
# threaded parts (worker pool, poller, service link, UI-thread queue, refresh
# cycle, order and chat workers, plug-in calls, settings workers, history
# writer) under ThreadSanitizer, and last the Windows console, cross-built
# with MinGW-w64 and tested under Wine. GUI tests run on a virtual display.
# Every phase prints its duration, and a table of them ends the run.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
# -noreset: without it every new X client waits for a server reset.
xvfb=(xvfb-run -a -s "-screen 0 1600x1200x24 -noreset")

zeiten=()
beginn=$SECONDS
laufende_phase=""
phase_beginn=0
phase() {
  laufende_phase="$1"
  shift
  echo "== $laufende_phase"
  phase_beginn=$SECONDS
  "$@"
  local dauer=$((SECONDS - phase_beginn))
  zeiten+=("$(printf '%-52s %4d s' "$laufende_phase" "$dauer")")
  echo "-- $laufende_phase: $dauer s"
  laufende_phase=""
}
zusammenfassung() {
  local status=$?
  if declare -F hintergrund_aufraeumen > /dev/null; then hintergrund_aufraeumen; fi
  if [ -n "$laufende_phase" ]; then
    zeiten+=("$(printf '%-52s %4d s  FAILED' "$laufende_phase" $((SECONDS - phase_beginn)))")
  fi
  echo "== Phase times"
  printf '%s\n' "${zeiten[@]}"
  printf '%-52s %4d s\n' "total" $((SECONDS - beginn))
  [ "$status" -eq 0 ] || echo "FAILED (exit status $status)"
}
trap zusammenfassung EXIT

# The threaded parts: the suites that run under ThreadSanitizer and the files
# that hold them, which are all that build compiles. The two-process store
# test checks a lock between processes, which have no threads to race; its 400
# stores take minutes in this build, so it runs in the two other runs only.
tsan_suiten='^(ArbeitsPoolTest|PollerTest|DienstTest|ZeitlimitTest|TokenHalterTest|RefreshTest|ProgrammTest|TkTest|AuftragTest|ChatTest|PluginFetchTest|PluginRueckrufTest|PluginZustellungTest|PluginSpeicherTest|EinstellungenTest|UpdateTest|VerlaufSchreiberTest|LogFilterAnsichtTest|LiveModelleTickTest)\.'
tsan_ausnahmen='^PluginSpeicherTest\.ZweiProzesseZugleichVerlierenKeinenSchluessel$'
tsan_dateien="ui/arbeits_pool_test.cpp;service/poller_test.cpp;service/dienst_test.cpp;files/token_datei_test.cpp"
tsan_dateien+=";app/aktualisierung_gui_test.cpp;app/live_modelle_gui_test.cpp;app/programm_gui_test.cpp;tk/tk_layer_gui_test.cpp;app/branding_gui_test.cpp"
tsan_dateien+=";commands/auftrag_gui_test.cpp;commands/chat_gui_test.cpp;plugins/plugin_fetch_gui_test.cpp"
tsan_dateien+=";plugins/plugin_speicher_test.cpp;settings/einstellungen_gui_test.cpp;settings/update_gui_test.cpp"
tsan_dateien+=";history/verlauf_schreiber_test.cpp;views/log_filter_gui_test.cpp"
tsan_dateien+=";plugins/plugin_rueckruf_gui_test.cpp;plugins/plugin_zustellung_gui_test.cpp"

# A suite named above but missing from the file list would pass by not running.
tsan_suiten_vorhanden() {
  local suite
  for suite in $(sed -E 's/^\^\(|\)\\\.$//g; s/\|/ /g' <<< "$tsan_suiten"); do
    if ! grep -q "Test *#" <<< "$(ctest --test-dir build-tsan -N -R "^$suite\.")"; then
      echo "ThreadSanitizer build holds no test of $suite: add its file to tsan_dateien" >&2
      return 1
    fi
  done
}
# Ninja keeps both cores busy across library boundaries, where make waits for
# each library to be linked. A build folder that make set up, or that another
# compiler than the one asked for (CXX) set up, is set up anew.
konfigurieren() {
  local ordner="$1"
  shift
  if [ -f "$ordner/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$ordner/CMakeCache.txt"; then
    rm -rf "$ordner"
  fi
  if [ -f "$ordner/CMakeCache.txt" ] && [ -n "${CXX:-}" ] &&
    ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$CXX")\$" "$ordner/CMakeCache.txt"; then
    rm -rf "$ordner"
  fi
  cmake -G Ninja -S . -B "$ordner" "$@" > /dev/null
}

phase "Install missing packages" bash scripts/install-deps.sh
# Only the lines the newest change touches (see scripts/format-check.sh).
phase "Format check" bash scripts/format-check.sh

# The program's code at -O2 as always; line tables (-g1) are all a failing
# test's backtrace needs, and cost a quarter less to compile than -g.
phase "Build" eval 'konfigurieren build -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" &&
  cmake --build build -j"$jobs"'
# The sanitizer builds and the fuzz targets are built one after the other in
# the background, begun beside the tests: much of a GUI test's time goes into
# waiting (time-outs, the display), and a build at the lowest priority takes
# only that idle core time. Each build's phase below waits for what is left of
# it and prints its output.
bau_asan() {
  # clang builds the unit suite under ASan in half the time gcc takes, and its
  # tests run faster too; the fuzz targets below need it anyway.
  CC=clang CXX=clang++ konfigurieren build-asan -DCMAKE_BUILD_TYPE=Debug -DTANDREL_SANITIZE=address &&
    cmake --build build-asan -j"$jobs" --target tandrel_unit_tests
}
bau_fuzz() { bash scripts/fuzz.sh --nur-bauen; }
# The Windows console, its installer and its tests for Wine; the libraries it
# links are built once per machine (scripts/windows-deps.sh keeps them).
bau_windows() { bash scripts/windows.sh; }
bau_tsan() {
  konfigurieren build-tsan -DCMAKE_BUILD_TYPE=Debug -DTANDREL_SANITIZE=thread "-DTANDREL_TESTAUSWAHL=$tsan_dateien" &&
    cmake --build build-tsan -j"$jobs" --target tandrel_unit_tests tandrel_gui_tests && tsan_suiten_vorhanden
}
bau_protokolle="$(mktemp -d)"
bauen_im_hintergrund() {
  renice -n 19 -p "$BASHPID" > /dev/null || true
  local schritt status
  for schritt in asan fuzz windows tsan; do
    status=0
    "bau_$schritt" > "$bau_protokolle/$schritt.log" 2>&1 || status=$?
    # Whole or not at all: the other side reads it as soon as it is there.
    echo "$status" > "$bau_protokolle/$schritt.neu" && mv "$bau_protokolle/$schritt.neu" "$bau_protokolle/$schritt.status"
    [ "$status" -eq 0 ] || return 0
  done
}
# Waits for a build of the background, prints its output, and ends as it did.
bau_abwarten() {
  local status="$bau_protokolle/$1.status"
  while [ ! -f "$status" ]; do
    if ! kill -0 "$hintergrund_pid" 2> /dev/null && [ ! -f "$status" ]; then
      echo "The background builds ended before building $1" >&2
      return 1
    fi
    sleep 0.2
  done
  cat "$bau_protokolle/$1.log"
  return "$(cat "$status")"
}
# A run that ends early takes its background build with it.
prozessbaum_beenden() {
  local kind
  for kind in $(pgrep -P "$1" || true); do prozessbaum_beenden "$kind"; done
  kill "$1" 2> /dev/null || true
}
hintergrund_aufraeumen() {
  if [ -n "${hintergrund_pid:-}" ]; then prozessbaum_beenden "$hintergrund_pid"; fi
  rm -rf "$bau_protokolle"
}
bauen_im_hintergrund &
hintergrund_pid=$!

phase "All tests" "${xvfb[@]}" ctest --test-dir build --output-on-failure -j"$jobs"

phase "Build under ASan + UBSan (unit tests, clang; rest)" bau_abwarten asan
phase "Unit tests under ASan + UBSan" ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit

# The readers meet inputs no test thought of: every stored input of fuzz/korpus
# once, then each fuzz target for a few seconds, two at a time.
phase "Build fuzz targets (clang, libFuzzer; rest)" bau_abwarten fuzz
phase "Fuzz targets (stored inputs, 6 s each)" bash scripts/fuzz.sh 6

# The Windows build comes before the ThreadSanitizer build: the tests under
# Wine mostly wait (for Wine, for the restart script's pings), and the TSan
# build takes that idle time.
phase "Build for Windows (MinGW-w64; rest)" bau_abwarten windows
phase "Windows tests under Wine" bash tests/windows/unter_wine.sh build-windows

phase "Build under TSan (threaded parts; rest)" bau_abwarten tsan
# atexit_sleep_ms=0: by default every instrumented process sleeps a second at
# its exit, which is most of a short test's time; the tests join their threads
# before they end, so no race waits for that second to show.
phase "Threaded parts under TSan" env TSAN_OPTIONS="halt_on_error=1 atexit_sleep_ms=0 suppressions=$PWD/tests/tsan.supp" \
  "${xvfb[@]}" ctest --test-dir build-tsan --output-on-failure -j"$jobs" -R "$tsan_suiten" -E "$tsan_ausnahmen"

