#!/usr/bin/env bash
# Installs what building, testing and the demo need, on Debian, with apt.
# Only packages that are missing are installed; run as root or with sudo.
set -euo pipefail

# What the demo needs: building the viewer and its tools, the console font
# the build takes its glyphs from, and GMT with the crude and low GSHHG
# coastlines for the demo's maps.
DEMO_PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  console-data
  gmt gmt-gshhg-low
)
# What the tests, the package, the browser build and the tools' full
# readers need besides.
TEST_PACKAGES=(
  googletest libgtest-dev libbenchmark-dev
  xvfb xdotool openbox
  proj-bin libproj-dev
  gdal-bin libgdal-dev
  clang libclang-rt-14-dev gcovr
  stress-ng
  librsvg2-bin libxml2-utils lintian strace
  emscripten nodejs chromium
)
#   setup-deps.sh [--demo | --test] [--bench] [--print]
#   --demo   only what scripts/demo.sh needs
#   --test   everything (the default)
#   --bench  adds what the benchmarks need: the full-resolution coastlines
#   --print  lists the packages instead of installing them
SET=test
BENCH=0
PRINT=0
for arg in "$@"; do
  case $arg in
    --demo) SET=demo ;;
    --test) SET=test ;;
    --bench) BENCH=1 ;;
    --print) PRINT=1 ;;
    *) echo "setup-deps.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
PACKAGES=("${DEMO_PACKAGES[@]}")
if [[ $SET == test ]]; then PACKAGES+=("${TEST_PACKAGES[@]}"); fi
if ((BENCH)); then PACKAGES+=(gmt-gshhg-full); fi
if ((PRINT)); then
  printf '%s\n' "${PACKAGES[@]}"
  exit 0
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# npm for the browser test's puppeteer-core: Debian's package, unless a
# node of another origin already brings its own npm.
if [[ $SET == test ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
