#!/usr/bin/env bash
# Sets up a fresh Debian machine, builds GLOBRIX and runs every test: once in
# an ordinary build, once under AddressSanitizer and UndefinedBehaviorSanitizer.
# The tests build in directories of their own (build-test, build-sanitize),
# so that build/ stays the user's, as the README's Installing commands make it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
JOBS=$(nproc)

cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBRIX_WERROR=ON >/dev/null
cmake --build build-test -j"$JOBS"
ctest --test-dir build-test --output-on-failure -j"$JOBS"

if [[ "${GLOBRIX_SKIP_SANITIZE:-0}" != "1" ]]; then
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DGLOBRIX_SANITIZE=ON >/dev/null
  cmake --build build-sanitize -j"$JOBS"
  ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$JOBS"
fi
