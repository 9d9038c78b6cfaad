#!/usr/bin/env bash
# Runs clang-tidy with the checks of .clang-tidy over every source of src/.
# It needs a build of its own: one file per compile command (no unity
# batches) and no precompiled header, which clang-tidy cannot read from gcc.
# Not part of the test command; `bash scripts/tidy.sh [FILE-REGEX]` prints
# the findings and a count per check, and ends with 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
CC=clang CXX=clang++ cmake -G Ninja -S . -B build-tidy -DCMAKE_BUILD_TYPE=Debug -DTANDREL_CCACHE=OFF -DTANDREL_STAPEL=OFF -DTANDREL_VORKOMPILIERT=OFF \
  -DTANDREL_BUILD_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON > /dev/null
# The generated header (build_config.hpp) is written when configuring; nothing
# else needs to be built first.
muster="${1:-$PWD/src/}"
bericht=build-tidy/tidy.txt
run-clang-tidy -p build-tidy -j "${TIDY_JOBS:-$(nproc)}" -quiet "$muster" > "$bericht" 2>&1 || true
# run-clang-tidy colours its output; the count reads the plain text.
sed 's/\x1b\[[0-9;]*m//g' "$bericht" | grep -E '^/.*: (warning|error): ' | sort -u > build-tidy/befunde.txt || true
cat build-tidy/befunde.txt
echo "== Findings per check"
sed -E 's/.*\[([^]]+)\]$/\1/' build-tidy/befunde.txt | sort | uniq -c | sort -rn
[ ! -s build-tidy/befunde.txt ]
