#!/usr/bin/env bash
# Runs the window and end-to-end tests N times in a row while every core is
# kept busy beside them (stress-ng --cpu), and says how many runs passed:
# a test that waits on time rather than on the state it means fails here.
#   scripts/repeat-tests.sh N [build directory, default build-test]
# GLOBRIX_JOBS sets how many tests run at once (default: the cores);
# GLOBRIX_CORES=k keeps the tests and the load on the first k cores, as on
# a small machine.
# A failed run's output is kept in the build directory as repeat-N.log, and
# the files its tests left behind in a scratch directory that is named.
set -euo pipefail
cd "$(dirname "$0")/.."

if [[ $# -lt 1 || ! "$1" =~ ^[1-9][0-9]*$ ]]; then
  echo "Usage: scripts/repeat-tests.sh N [build directory]" >&2
  exit 2
fi
RUNS=$1
BUILD=${2:-build-test}
CORES=${GLOBRIX_CORES:-$(nproc)}
JOBS=${GLOBRIX_JOBS:-$CORES}
PIN=()
if [[ -n "${GLOBRIX_CORES:-}" ]]; then PIN=(taskset -c "0-$((CORES - 1))"); fi
if ! command -v stress-ng >/dev/null; then
  echo "stress-ng is not installed (scripts/setup-deps.sh installs it)" >&2
  exit 2
fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBRIX_WERROR=ON >/dev/null
cmake --build "$BUILD" -j"$JOBS" >/dev/null

# Not named globrix-*: a clean-up of leftover test directories must not
# take this one from under the runs.
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/repeat-tests-XXXXXX")
STRESS=""
finish() {
  if [[ -n "$STRESS" ]]; then
    kill "$STRESS" 2>/dev/null || true
    wait "$STRESS" 2>/dev/null || true
  fi
  rmdir "$SCRATCH" 2>/dev/null || echo "test files kept in $SCRATCH"
}
trap finish EXIT
"${PIN[@]}" stress-ng --cpu "$CORES" --quiet &
STRESS=$!

passed=0
for ((run = 1; run <= RUNS; ++run)); do
  log="$BUILD/repeat-$run.log"
  files="$SCRATCH/run-$run"
  mkdir "$files"
  if TMPDIR=$files "${PIN[@]}" ctest --test-dir "$BUILD" -L e2e -j"$JOBS" --output-on-failure >"$log" 2>&1; then
    if rmdir "$files" 2>/dev/null; then
      passed=$((passed + 1))
      rm -f "$log"
      echo "run $run of $RUNS: passed"
      continue
    fi
    echo "tests left files behind in $files:" >>"$log"
    ls -A "$files" >>"$log"
  fi
  echo "run $run of $RUNS: FAILED (see $log)"
  grep -E '^\s+[0-9]+ - ' "$log" || true
done
echo "$passed of $RUNS runs passed under load ($CORES busy cores, $JOBS tests at once)"
[[ $passed -eq $RUNS ]]
