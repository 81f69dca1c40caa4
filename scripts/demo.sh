#!/usr/bin/env bash
# The GLOBRIX demo on a fresh Debian machine: installs what is missing,
# builds into build/, makes the demo data in build/demo/ and shows the six
# views, as PNG pictures and, when a display is there, in the window.
#
#   bash scripts/demo.sh [--headless] [--no-setup]
#
#   --headless   pictures only, even when a display is there
#   --no-setup   do not call scripts/setup-deps.sh (no apt)
#   GLOBRIX_GSHHG=high or full   add the finer GSHHG coastlines (WORLDH.LST,
#                WORLDF.LST); their Debian packages are installed too
#   GLOBRIX_BUILD_DIR=DIR   build there instead of build/ (the demo goes to DIR/demo)
set -euo pipefail
cd "$(dirname "$0")/.."

HEADLESS=0
SETUP=1
for arg in "$@"; do
  case $arg in
    --headless) HEADLESS=1 ;;
    --no-setup) SETUP=0 ;;
    -h | --help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "demo.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done

if ((SETUP)); then
  bash scripts/setup-deps.sh
  extra=()
  for level in ${GLOBRIX_GSHHG:-}; do
    case $level in
      high) extra+=(gmt-gshhg-high) ;;
      full) extra+=(gmt-gshhg-high gmt-gshhg-full) ;;
    esac
  done
  missing=()
  for p in "${extra[@]}"; do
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
cmake -S . -B "$BUILD" >/dev/null
cmake --build "$BUILD" -j"$(nproc)" --target globrix globrix-mapconv globrix-trigtable \
  globrix-pic2png globrix-prn2png
bash scripts/make-demo-data.sh "$BUILD" "$BUILD/demo"

cd "$BUILD/demo"
SHOWN=$(realpath --relative-to="$OLDPWD" . 2>/dev/null || pwd)
VIEWS=(WORLD EUROPE NAMERICA ARCTIC ANTARCT LONLAT)
echo "Drawing the views headless:"
for view in "${VIEWS[@]}"; do
  ../globrix --headless --screenshot "$view.png" "$view.CMD" >/dev/null
  echo "  $SHOWN/$view.png"
done
# The tour appends every view to TOUR.PIC; a fresh file each time.
rm -f TOUR.PIC
../globrix --headless TOUR.CMD >/dev/null
echo "  $SHOWN/TOUR.PIC (all six screens, saved by the S command)"

if ((HEADLESS)) || [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  echo "No display (or --headless): open the pictures above to see the maps."
  echo "With a display: cd $SHOWN && ../globrix   (docs/USING.md: the first five minutes)"
  exit 0
fi
cat <<'EOF'
Starting the window with the tour. When it has drawn the last view:
  X then a view name and Enter draws it again: WORLD EUROPE NAMERICA ARCTIC ANTARCT LONLAT
  ? shows the help, M the settings, Q quits (see docs/USING.md).
EOF
rm -f TOUR.PIC
exec ../globrix TOUR.CMD
