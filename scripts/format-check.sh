#!/usr/bin/env bash
# Checks that the lines a change touches follow .clang-format; untouched older
# lines stay as they are. The change is everything in the work tree (commits
# and uncommitted edits) since a base commit:
#   - the base given as the first argument or in TANDREL_FORMAT_BASIS;
#   - otherwise the merge base with origin/main (or, without a remote, the
#     local main), when the branch has commits that main lacks;
#   - otherwise HEAD~1: on main itself (and so in CI's fresh clone of main)
#     the newest commit is the change.
# A clone without any earlier commit has no change to check, and says so.
# Prints the formatting that clang-format asks for and fails when there is any.
set -euo pipefail
cd "$(dirname "$0")/.."

basis="${1:-${TANDREL_FORMAT_BASIS:-}}"
for hauptzweig in origin/main main; do
  if [ -z "$basis" ] && git rev-parse -q --verify "$hauptzweig^{commit}" > /dev/null; then
    gabelung="$(git merge-base HEAD "$hauptzweig" || true)"
    if [ -n "$gabelung" ] && [ "$gabelung" != "$(git rev-parse HEAD)" ]; then basis="$gabelung"; fi
    break
  fi
done
if [ -z "$basis" ]; then
  if ! git rev-parse -q --verify 'HEAD~1^{commit}' > /dev/null; then
    echo "Format check: no earlier commit to compare with (a shallow clone?), nothing checked"
    exit 0
  fi
  basis="HEAD~1"
fi
echo "Format check of the lines changed since $(git rev-parse --short "$basis") ($basis)"

# git clang-format ends with 0 whether or not it has changes to ask for, so
# its output decides: a diff means the touched lines need formatting.
ausgabe="$(git clang-format --diff "$basis" --)"
if grep -q '^diff ' <<< "$ausgabe"; then
  printf '%s\n' "$ausgabe"
  echo "Format check: the lines above need formatting; 'git clang-format $basis' applies it" >&2
  exit 1
fi
echo "Format check: touched lines are formatted ($ausgabe)"
