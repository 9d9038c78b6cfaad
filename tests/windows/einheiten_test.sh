#!/usr/bin/env bash
# Runs the unit tests of the Windows build under Wine: tests/windows/einheiten_test.sh <build folder>
# (the CMake build folder of scripts/windows.sh). A run that executes no test fails,
# as does one whose test program cannot be started.
set -euo pipefail
bau="$1"
exe="$bau/tests/windows/tandrel_windows_tests.exe"
if [ ! -f "$exe" ]; then
  echo "einheiten_test: $exe missing (scripts/windows.sh builds it)" >&2
  exit 1
fi
: "${WINEPREFIX:?einheiten_test: WINEPREFIX names the prefix of tests/windows/wine_umgebung.sh}"
protokoll="$(mktemp)"
trap 'rm -f "$protokoll"' EXIT
status=0
WINEDEBUG=-all wine "$exe" --gtest_brief=1 > "$protokoll" 2>&1 || status=$?
cat "$protokoll"
if [ "$status" -ne 0 ]; then
  echo "einheiten_test: the unit tests failed under Wine (exit status $status)" >&2
  exit 1
fi
gelaufen="$(sed -n 's/^\[==========\] \([0-9]*\) tests\{0,1\} from .* ran\..*/\1/p' "$protokoll" | tail -n 1)"
if [ -z "$gelaufen" ] || [ "$gelaufen" -eq 0 ]; then
  echo "einheiten_test: no unit test ran under Wine" >&2
  exit 1
fi
echo "einheiten_test: $gelaufen unit tests passed under Wine"
