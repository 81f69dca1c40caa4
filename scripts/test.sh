#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds GLOBRIX and runs every test: once in
# an ordinary build, once under AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer, and the browser build in headless chromium
# against the native program; and checks that the C++ sources are formatted.
# The tests build in directories of their own (build-test, build-sanitize),
# so that build/ stays the user's, as the README's Installing commands make it.
# Every stage runs even when one before it failed; the end names each that
# failed. GLOBRIX_SKIP_SANITIZE=1 and GLOBRIX_SKIP_WEB=1 leave those out;
# GLOBRIX_JOBS sets how many builds and tests run at once (default: the cores).
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh || exit 1
JOBS=${GLOBRIX_JOBS:-$(nproc)}

# The tests' scratch files go into a directory of this run, which they must
# leave empty; a failed test's files stay there for a look.
SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/globrix-test-run-XXXXXX")
export TMPDIR=$SCRATCH
trap 'rmdir "$SCRATCH" 2>/dev/null || echo "test files kept in $SCRATCH"' EXIT

FAILED=()
# Runs a stage (a function) in a shell of its own that stops at its first
# failing command, and notes the stage when it fails. (The subshell stands
# alone: after an if, || or &&, errexit would be off for all of it.)
stage() {
  local name=$1 status
  shift
  echo "=== $name"
  (set -e; "$@")
  status=$?
  if ((status != 0)); then
    echo "=== $name: FAILED"
    FAILED+=("$name")
  fi
}

# A stage's tests leave nothing in the scratch directory; what they left is
# shown and moved aside, so that it does not count against the next stage.
left_behind() {
  if [[ -n "$(ls -A "$SCRATCH")" ]]; then
    echo "tests left files behind in $SCRATCH:"
    ls -A "$SCRATCH"
    local kept
    kept=$(mktemp -d "${SCRATCH%/*}/globrix-test-left-XXXXXX")
    mv "$SCRATCH"/* "$SCRATCH"/.[!.]* "$kept"/ 2>/dev/null
    echo "moved to $kept"
    return 1
  fi
}

native() {
  cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBRIX_WERROR=ON >/dev/null
  cmake --build build-test -j"$JOBS"
  local tests=0
  ctest --test-dir build-test --output-on-failure -j"$JOBS" || tests=$?
  # A parameterised test that prints its parameter as raw bytes wants a PrintTo.
  if ctest --test-dir build-test -N | grep -- '-byte object <'; then return 1; fi
  return "$tests"
}

sanitize() {
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGLOBRIX_SANITIZE=ON >/dev/null
  cmake --build build-sanitize -j"$JOBS"
  local tests=0
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$JOBS" || tests=$?
  return "$tests"
}

browser() {
  GLOBRIX_JOBS="$JOBS" GLOBRIX_BUILD_DIR=build-test bash scripts/web.sh --no-setup
  # puppeteer-core drives Debian's chromium; it comes from npm, as locked.
  npm ci --prefix tests/web --no-audit --no-fund --loglevel=error
  local tests=0
  node tests/web/browser_test.js build-web/site build-test build-web/data || tests=$?
  return "$tests"
}

formatted() {
  git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
}

stage native native
stage "leftovers of native" left_behind
if [[ "${GLOBRIX_SKIP_SANITIZE:-0}" != "1" ]]; then
  stage sanitizer sanitize
  stage "leftovers of sanitizer" left_behind
fi
if [[ "${GLOBRIX_SKIP_WEB:-0}" != "1" ]]; then
  stage browser browser
  stage "leftovers of browser" left_behind
fi
stage format formatted

if ((${#FAILED[@]} > 0)); then
  echo "failed stages: ${FAILED[*]}"
  exit 1
fi
echo "every stage passed"
