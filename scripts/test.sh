#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the whole suite,
# the unit suite under AddressSanitizer + UndefinedBehaviorSanitizer, and the
# threaded parts (worker pool, poller, service link, UI-thread queue, refresh
# cycle, order and chat workers, plug-in calls, settings workers) under
# ThreadSanitizer. GUI tests run on a virtual display. The Windows-only sources
# are compiled with a cross compiler first.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs="$(nproc)"

echo "== Windows sources under the MinGW-w64 cross compiler"
bash scripts/windows-check.sh

# -noreset: without it every new X client waits for a server reset.
xvfb=(xvfb-run -a -s "-screen 0 1600x1200x24 -noreset")

echo "== Build and all tests"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$jobs"
"${xvfb[@]}" ctest --test-dir build --output-on-failure -j"$jobs"

echo "== Unit tests under AddressSanitizer + UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DTANDREL_SANITIZE=address > /dev/null
cmake --build build-asan -j"$jobs" --target tandrel_unit_tests
ctest --test-dir build-asan --output-on-failure -j"$jobs" -L unit

echo "== Threaded parts under ThreadSanitizer"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=Debug -DTANDREL_SANITIZE=thread > /dev/null
cmake --build build-tsan -j"$jobs" --target tandrel_unit_tests tandrel_gui_tests
# The two-process store test checks a lock between processes, which have no
# threads to race; its 400 stores take minutes in this build, so it runs in the
# two runs above only.
TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp" "${xvfb[@]}" ctest --test-dir build-tsan --output-on-failure -j"$jobs" \
  -R '^(ArbeitsPoolTest|PollerTest|DienstTest|ZeitlimitTest|TokenHalter|RefreshTest|ProgrammTest|TkTest|AuftragTest|ChatTest|PluginFetchTest|PluginSpeicherTest|EinstellungenTest|UpdateTest)\.' \
  -E '^PluginSpeicherTest\.TwoProcessesStoringAtOnceLoseNoKey$'
