#!/usr/bin/env bash
# Installs what building, testing and the demo need, on Debian, with apt.
# Only packages that are missing are installed; run as root or with sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev zlib1g-dev
  console-data
  googletest libgtest-dev libbenchmark-dev
  xvfb xdotool openbox
  proj-bin libproj-dev
  gmt gmt-gshhg-low
  gdal-bin libgdal-dev
  clang libclang-rt-14-dev gcovr
  librsvg2-bin libxml2-utils strace
  emscripten nodejs chromium
)
# --bench adds what the benchmarks need: the full-resolution coastlines.
if [[ "${1:-}" == "--bench" ]]; then
  PACKAGES+=(gmt-gshhg-full)
  shift
fi
if [[ "${1:-}" == "--print" ]]; then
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
if ! command -v npm >/dev/null; then missing+=(npm); fi
if ((${#missing[@]} == 0)); then
  exit 0
fi

SUDO=""
if [[ $(id -u) -ne 0 ]]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
