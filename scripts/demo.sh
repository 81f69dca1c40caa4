#!/usr/bin/env bash
# The GLOBRIX demo on a fresh Debian machine: installs what is missing,
# builds into build/ (which makes the demo's maps), adds the intermediate
# resolution, and runs build/globrix-demo into build/demo: the seven views as
# PNG pictures and, when a display is there, the tour in the window.
#
#   bash scripts/demo.sh [--headless] [--no-setup]
#
#   --headless   pictures only, even when a display is there
#   --no-setup   do not call scripts/setup-deps.sh (no apt)
#   GLOBRIX_GSHHG=high or full   add the finer GSHHG coastlines (WORLDH.LST,
#                WORLDF.LST); their Debian packages are installed too
#   GLOBRIX_BUILD_DIR=DIR   build there instead of build/ (the demo goes to DIR/demo)
#   GLOBRIX_JOBS=N   build with N jobs (default: the number of cores)
set -euo pipefail
cd "$(dirname "$0")/.."

DEMO_OPTIONS=()
SETUP=1
for arg in "$@"; do
  case $arg in
    --headless) DEMO_OPTIONS+=(--headless) ;;
    --no-setup) SETUP=0 ;;
    -h | --help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

EXTRA=(i)
for level in ${GLOBRIX_GSHHG:-}; do
  case $level in
    high) EXTRA+=(h) ;;
    full) EXTRA+=(h f) ;;
    *) echo "demo.sh: GLOBRIX_GSHHG takes high or full, not $level" >&2; exit 2 ;;
  esac
done
mapfile -t EXTRA < <(printf '%s\n' "${EXTRA[@]}" | awk '!seen[$0]++')

if ((SETUP)); then
  bash scripts/setup-deps.sh --demo
  missing=()
  for r in "${EXTRA[@]}"; do
    case $r in h) p=gmt-gshhg-high ;; f) p=gmt-gshhg-full ;; *) continue ;; esac
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    SUDO=""
    if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
    echo "Installing: ${missing[*]}"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
fi

BUILD=${GLOBRIX_BUILD_DIR:-build}
JOBS=${GLOBRIX_JOBS:-$(nproc)}
# The demo's set-up brings no test framework: the tests are left out here
# unless it is there (scripts/test.sh builds them in build-test/).
TESTS=OFF
if dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed"; then TESTS=ON; fi
cmake -S . -B "$BUILD" -DGLOBRIX_TESTS=$TESTS >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target globrix globrix-mapconv globrix-trigtable \
  globrix-pic2png globrix-prn2png globrix_demo_maps
# The finer resolutions are the demo directory's own; the package has c and l.
bash scripts/make-demo-data.sh "$BUILD/globrix-mapconv" "$BUILD/demo" "${EXTRA[@]}"
exec "$BUILD/globrix-demo" "${DEMO_OPTIONS[@]}" "$BUILD/demo"
