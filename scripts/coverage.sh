#!/usr/bin/env bash
# Coverage of the parsers: builds with gcc's --coverage into build-coverage,
# runs every test and the fuzz corpus replays there, and prints line and
# branch coverage per parser file (branches that only throw or that the
# compiler made unreachable are left out). No threshold is enforced.
#   scripts/coverage.sh
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup-deps.sh
JOBS=${JOBS:-$(nproc)}
BUILD=build-coverage
PARSERS=(
  src/mapdata/map_reader.cpp        # map files
  src/control/configuration.cpp     # GLOBRIX.CNF
  src/control/arguments.cpp         # command-file words and numbers
  src/control/command_files.cpp     # command files
  src/mapdata/list_files.cpp        # list files
  src/screen/picture_files.cpp      # picture files, written
  tools/globrix-pic2png/picture_to_png.cpp  # picture files, read
  src/platform/graph.cpp            # image blocks (with the rest of the graphics library)
  src/platform/options.cpp          # key scripts and options
)

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS="--coverage" -DCMAKE_CXX_FLAGS="--coverage -DGLOBRIX_COVERAGE" \
  -DCMAKE_EXE_LINKER_FLAGS="--coverage" >/dev/null
# Counts of an older build would not match the new one; the build itself
# runs instrumented programs (the trig table, the test listings).
[[ -d $BUILD ]] && find "$BUILD" -name '*.gcda' -delete
cmake --build "$BUILD" -j"$JOBS" >/dev/null
find "$BUILD" -name '*.gcda' -delete

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/globrix-coverage-XXXXXX")
trap 'rm -rf "$SCRATCH"' EXIT
TMPDIR=$SCRATCH ctest --test-dir "$BUILD" -j"$JOBS" --output-on-failure >"$SCRATCH/ctest.log" 2>&1 ||
  { tail -n 30 "$SCRATCH/ctest.log"; echo "coverage: some tests failed; the figures below count them as run"; }

filters=()
for file in "${PARSERS[@]}"; do filters+=(--filter "$file"); done
gcovr --root . --object-directory "$BUILD" --exclude-directories "$BUILD/CMakeFiles/[0-9.]+" "${filters[@]}" \
  --exclude-throw-branches --exclude-unreachable-branches \
  --json-summary "$SCRATCH/summary.json" >"$SCRATCH/gcovr.log" 2>&1 || { cat "$SCRATCH/gcovr.log"; exit 1; }
grep -E '^Total Test|tests passed' "$SCRATCH/ctest.log" || true
python3 - "$SCRATCH/summary.json" "${PARSERS[@]}" <<'EOF'
import json, sys
summary = {f["filename"]: f for f in json.load(open(sys.argv[1]))["files"]}
print(f"{'file':40} {'lines':>15} {'branches':>15}")
def figure(covered, total):
    return f"{covered}/{total} {100.0 * covered / total:5.1f}%" if total else "-"
for name in sys.argv[2:]:
    f = summary.get(name)
    if f is None:
        print(f"{name:40} {'not run':>15}")
        continue
    print(f"{name:40} {figure(f['line_covered'], f['line_total']):>15} "
          f"{figure(f['branch_covered'], f['branch_total']):>15}")
EOF
