#!/usr/bin/env bash
# Runs every tests/octave/test_*.m in its own octave-cli with the MEX file and the generated classes on
# the path. Each script raises an error on the first failed check. Each session has a fresh home, as a
# new user's, and fails when Octave's exit adds an error of its own to the output.
set -uo pipefail
mexdir=$1
root=$2
classdir=${3:-}
passed=0
failed=0
for t in "$root"/tests/octave/${VX_OCTAVE_ONLY:-test_*}.m; do
  name=$(basename "$t" .m)
  work=$(mktemp -d)
  log="$work/log.txt"
  if (cd "$work" && HOME="$work" timeout 300 "$root/tools/octave_cli.sh" --eval \
      "addpath('$mexdir'); addpath('$root/tests/octave'); if ~isempty('$classdir'), addpath('$classdir'); end; $name" \
      >"$log" 2>&1) && ! grep -q 'error: ignoring .* while preparing to exit' "$log"; then
    passed=$((passed + 1))
    echo "PASS $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    sed 's/^/    /' "$log"
  fi
  rm -rf "$work"
done
echo "octave: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
