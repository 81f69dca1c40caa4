#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer targets of tests/fuzz with clang under
# AddressSanitizer and UndefinedBehaviorSanitizer, then runs all of them at
# the same time, each for SECONDS (default 60) from its committed corpus,
# sharing the cores between them. Inputs that add coverage stay in this run's
# directory and are not committed; a finding fails the run and names the
# input that reproduces it.
#   scripts/fuzz.sh [SECONDS]      (GLOBRIX_FUZZ_CORES=N: N cores, not all;
#                                   GLOBRIX_FUZZ_TARGETS="map gmt": only these)
set -euo pipefail
cd "$(dirname "$0")/.."

TIME=${1:-60}
if [[ ! $TIME =~ ^[0-9]+$ || $TIME -lt 1 ]]; then
  echo "usage: scripts/fuzz.sh [SECONDS]" >&2
  exit 2
fi

bash scripts/setup-deps.sh
CORES=${GLOBRIX_FUZZ_CORES:-$(nproc)}
BUILD=build-fuzz
TARGETS=()
for source in tests/fuzz/fuzz_*.cpp; do
  name=$(basename "$source" .cpp)
  name=${name#fuzz_}
  [[ $name == kit ]] || TARGETS+=("$name")
done
if [[ -n ${GLOBRIX_FUZZ_TARGETS:-} ]]; then
  read -r -a WANTED <<<"$GLOBRIX_FUZZ_TARGETS"
  for target in "${WANTED[@]}"; do
    [[ -f tests/fuzz/fuzz_$target.cpp ]] || { echo "fuzz: no target $target (${TARGETS[*]})" >&2; exit 2; }
  done
  TARGETS=("${WANTED[@]}")
fi

cmake -S . -B "$BUILD" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DGLOBRIX_SANITIZE=ON -DGLOBRIX_FUZZ=ON >/dev/null
BINARY_TARGETS=()
for target in "${TARGETS[@]}"; do BINARY_TARGETS+=("fuzz_${target}_libfuzzer"); done
cmake --build "$BUILD" -j"$CORES" --target "${BINARY_TARGETS[@]}" >/dev/null

# Everything a run makes sits in one directory, emptied at the start; the
# targets' scratch files go there too (TMPDIR) and leave with it.
RUN=$BUILD/fuzz-run
FINDINGS=$BUILD/fuzz-findings
rm -rf "$RUN"
mkdir -p "$RUN/tmp" "$FINDINGS"
RUN=$(cd "$RUN" && pwd)
FINDINGS=$(cd "$FINDINGS" && pwd)
# A run that ends early stops its fuzzers before their scratch files go.
trap 'kill $(jobs -p) 2>/dev/null || true; wait || true; rm -rf "$RUN/tmp"' EXIT

# The binaries are found before any target runs: a running target's scratch
# files come and go under the build directory and would trouble the search.
declare -A PIDS WORKERS BINARIES
for target in "${TARGETS[@]}"; do
  binary=$(find "$BUILD" -path "$BUILD/fuzz-run" -prune -o -name "fuzz_${target}_libfuzzer" -type f -perm -u+x -print |
    head -n 1)
  [[ -n $binary ]] || { echo "fuzz: fuzz_${target}_libfuzzer was not built" >&2; exit 1; }
  BINARIES[$target]=$binary
done

# Each target gets an equal share of the cores, at least one worker.
count=${#TARGETS[@]}
for i in "${!TARGETS[@]}"; do
  target=${TARGETS[$i]}
  workers=$((CORES / count + (i < CORES % count ? 1 : 0)))
  ((workers >= 1)) || workers=1
  WORKERS[$target]=$workers
  mkdir -p "$RUN/$target/new" "$RUN/$target/artifacts"
  binary=${BINARIES[$target]}
  (
    cd "$RUN/$target"
    TMPDIR=$RUN/tmp ASAN_OPTIONS=abort_on_error=1:detect_leaks=0 \
      UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      exec "$OLDPWD/$binary" -fork="$workers" -ignore_crashes=0 -ignore_timeouts=0 -ignore_ooms=0 \
      -max_total_time="$TIME" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$RUN/$target/artifacts/" \
      "$RUN/$target/new" "$OLDPWD/tests/fuzz/corpus/$target" >"$RUN/$target/log" 2>&1
  ) &
  PIDS[$target]=$!
done

echo "fuzzing ${TARGETS[*]} for ${TIME} s each on $CORES cores"
failed=0
printf '%-10s %7s %9s %11s %11s  %s\n' target workers execs exec/s corpus result
for target in "${TARGETS[@]}"; do
  status=0
  wait "${PIDS[$target]}" || status=$?
  log=$RUN/$target/log
  # The last progress line of the parent, "#N: cov: C ft: F corp: K exec/s E
  # ... time: Ts ...", whose exec/s is that of its last job only.
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -n 1 || true)
  execs=$(sed -nE 's/^#([0-9]+):.*/\1/p' <<<"$last")
  took=$(sed -nE 's/.* time: ([0-9]+)s.*/\1/p' <<<"$last")
  rate=
  if [[ -n $execs && -n $took && $took -gt 0 ]]; then rate=$((execs / took)); fi
  corpus=$(sed -nE 's/.* corp: ([0-9]+).*/\1/p' <<<"$last")
  committed=$(find "tests/fuzz/corpus/$target" -type f | wc -l)
  found=()
  for artifact in "$RUN/$target/artifacts"/*; do
    [[ -f $artifact ]] || continue
    case $(basename "$artifact") in slow-unit-*) continue ;; esac
    cp "$artifact" "$FINDINGS/$target-$(basename "$artifact")"
    found+=("$FINDINGS/$target-$(basename "$artifact")")
  done
  result=ok
  if ((status != 0 || ${#found[@]} > 0)); then
    result="FAILED (exit $status)"
    failed=1
  fi
  printf '%-10s %7s %9s %11s %11s  %s\n' "$target" "${WORKERS[$target]}" "${execs:-?}" "${rate:-?}" \
    "${corpus:-?} ($committed)" "$result"
  if [[ $result != ok ]]; then
    for artifact in "${found[@]}"; do
      echo "  reproducer: $artifact"
      echo "  replay it:  ${BINARIES[$target]} $artifact"
    done
    ((${#found[@]} > 0)) || echo "  no reproducer written; see $log"
    grep -m 1 -E 'ERROR: (AddressSanitizer|libFuzzer|UndefinedBehaviorSanitizer)|runtime error:|fuzz property failed' \
      "$log" | sed 's/^/  /' || true
    echo "  log: $log"
  fi
done
echo "corpus: inputs in the run (committed ones in brackets); new ones stay in $RUN/TARGET/new"
exit $failed
