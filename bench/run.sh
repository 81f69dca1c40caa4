#!/usr/bin/env bash
# Builds the benchmarks (Release) into build-bench, sets up their data and
# prints the table of whole runs (bench_views), then runs the
# micro-benchmarks, each in an empty directory of its own.
#   bash bench/run.sh [--runs N] [--no-micro]
# Pin it for steadier figures: taskset -c 3 bash bench/run.sh
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

runs=5
micro=1
while (($#)); do
  case "$1" in
    --runs) runs="$2"; shift 2 ;;
    --no-micro) micro=0; shift ;;
    *) echo "usage: bench/run.sh [--runs N] [--no-micro]" >&2; exit 2 ;;
  esac
done

bash scripts/setup-deps.sh --bench
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DGLOBRIX_BENCH=ON -DGLOBRIX_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target bench_views bench_micro bench_graph bench_projection bench_whole_run >/dev/null

build-bench/bench/bench_views --runs "$runs"

if ((micro)); then
  for program in bench_micro bench_graph bench_projection bench_whole_run; do
    scratch=$(mktemp -d /tmp/globrix-micro-XXXXXX)
    (cd "$scratch" && "$ROOT/build-bench/bench/$program")
    rm -rf "$scratch"
  done
fi
