#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds GLOBRIX and runs every test: once in
# an ordinary build, once under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the browser build in headless chromium against the native program.
# The tests build in directories of their own (build-test, build-sanitize),
# so that build/ stays the user's, as the README's Installing commands make it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
JOBS=$(nproc)

# The tests' scratch files go into a directory of this run, which they must
# leave empty; a failed test's files stay there for a look.
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/globrix-test-run-XXXXXX")
export TMPDIR=$SCRATCH
trap 'rmdir "$SCRATCH" 2>/dev/null || echo "test files kept in $SCRATCH"' EXIT
left_behind() {
  if [[ -n "$(ls -A "$SCRATCH")" ]]; then
    echo "tests left files behind in $SCRATCH:"; ls -A "$SCRATCH"; exit 1
  fi
}

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBRIX_WERROR=ON >/dev/null
cmake --build build-test -j"$JOBS"
ctest --test-dir build-test --output-on-failure -j"$JOBS"
left_behind
# A parameterised test that prints its parameter as raw bytes wants a PrintTo.
if ctest --test-dir build-test -N | grep -- '-byte object <'; then exit 1; fi

if [[ "${GLOBRIX_SKIP_SANITIZE:-0}" != "1" ]]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGLOBRIX_SANITIZE=ON >/dev/null
  cmake --build build-sanitize -j"$JOBS"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$JOBS"
  left_behind
fi

if [[ "${GLOBRIX_SKIP_WEB:-0}" != "1" ]]; then
  GLOBRIX_JOBS="$JOBS" GLOBRIX_BUILD_DIR=build-test bash scripts/web.sh --no-setup
  # puppeteer-core drives Debian's chromium; it comes from npm, as locked.
  npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
  node tests/web/browser_test.js build-web/site build-test build-web/data
  left_behind
fi
