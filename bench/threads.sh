#!/bin/bash
# The first pass on several cores: the real viewer draws the full-resolution
# ".MP3" coastlines in views N, M, O and L under taskset on one, two and four
# cores, and bench_floor on the first core alone, taking turns run by run;
# each figure is the median of --runs runs (default 11). It prints a table:
# seconds, the speed-up over one core and the ratio to the floor.
#
#   bench/threads.sh --data DIR [--build DIR] [--runs N] [--cores "A A,B A-D"]
#
# DIR holds COAST.MP3 and TRIG3.BIN (bench_views sets them up); --build is a
# Release build with GLOBRIX_BENCH=ON (default build-bench); --cores gives the
# three core sets (default: the first one, two and four this shell may use).
set -euo pipefail

data="" build="build-bench" runs=11 cores=""
while [ $# -gt 0 ]; do
  case "$1" in
    --data) data="$2"; shift 2 ;;
    --build) build="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --cores) cores="$2"; shift 2 ;;
    *) echo "usage: bench/threads.sh --data DIR [--build DIR] [--runs N] [--cores \"A A,B A-D\"]" >&2; exit 2 ;;
  esac
done
[ -n "$data" ] && [ -f "$data/COAST.MP3" ] && [ -f "$data/TRIG3.BIN" ] || {
  echo "bench/threads.sh: --data DIR with COAST.MP3 and TRIG3.BIN" >&2
  exit 2
}
viewer="$(cd "$build" && pwd)/globrix"
floor="$(cd "$build" && pwd)/bench/bench_floor"
if [ -z "$cores" ]; then
  mapfile -t mine < <(taskset -cp $$ | sed 's/.*: //' | tr ',' '\n' |
    awk -F- '{ if (NF == 2) for (c = $1; c <= $2; c++) print c; else print $1 }')
  [ "${#mine[@]}" -ge 4 ] || { echo "bench/threads.sh: four cores wanted" >&2; exit 2; }
  cores="${mine[0]} ${mine[0]},${mine[1]} ${mine[0]},${mine[1]},${mine[2]},${mine[3]}"
fi
read -r one two four <<< "$cores"

declare -A windows=(
  [N]=$'Z -90 -180 90 180\r\nP N' [M]=$'Z -85 -180 85 180\r\nP M'
  [O]=$'Z -90 -180 90 180\r\nP O 40 10' [L]=$'Z 10 -180 85 180\r\nP L 45 0')
views="N M O L"
for v in $views; do printf '%s\r\nL COAST3\r\nD\r\nQ\r\n' "${windows[$v]}" > "$data/THREADS$v.CMD"; done
printf 'COAST.MP3 11\r\n' > "$data/COAST3.LST"

declare -A times
timed() {  # key, command...
  local key=$1 start end
  shift
  start=$EPOCHREALTIME
  (cd "$data" && "$@" > /dev/null 2>&1 < /dev/null)
  end=$EPOCHREALTIME
  times[$key]+="$(echo "$end - $start" | bc) "
}
for ((r = 0; r < runs; r++)); do
  for v in $views; do
    timed "$v floor" taskset -c "$one" "$floor" MP3 "$v" COAST.MP3 TRIG3.BIN
    for c in "$one" "$two" "$four"; do timed "$v $c" taskset -c "$c" "$viewer" --headless "THREADS$v.CMD"; done
  done
done
median() { tr ' ' '\n' <<< "$1" | grep . | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

echo "| view | cores | seconds | speed-up over one core | ratio to floor |"
echo "|---|---:|---:|---:|---:|"
for v in $views; do
  f=$(median "${times[$v floor]}")
  base=$(median "${times[$v $one]}")
  n=1
  for c in "$one" "$two" "$four"; do
    s=$(median "${times[$v $c]}")
    printf '| %s | %d | %.3f | %.2fx | %.2fx |\n' "$v" "$n" "$s" "$(echo "$base / $s" | bc -l)" \
      "$(echo "$s / $f" | bc -l)"
    n=$((n * 2))
  done
done
