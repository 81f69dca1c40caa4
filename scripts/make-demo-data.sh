#!/usr/bin/env bash
# Makes the demo directory: map files of coastlines, national borders and
# rivers dumped from GMT's GSHHG data and converted by globrix-mapconv, the
# list files that name them, the demo's command files and configuration,
# the help file and the fast trig table.
#
#   scripts/make-demo-data.sh [BUILD_DIR [DEMO_DIR]]    (default build, build/demo)
#
# GLOBRIX_GSHHG=high (or full, or "high full") adds the finer resolutions
# as WORLDH.LST and WORLDF.LST; they need the Debian packages gmt-gshhg-high
# and gmt-gshhg-full. The maps are made again only when the converter or the
# choice of resolutions changed.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$(realpath -m "${1:-build}")
DEMO=$(realpath -m "${2:-$BUILD/demo}")
MAPCONV=$BUILD/globrix-mapconv

for tool in "$MAPCONV" "$BUILD/TRIG3.BIN"; do
  if [[ ! -e $tool ]]; then
    echo "make-demo-data: $tool is missing; build first (cmake --build $BUILD)" >&2
    exit 1
  fi
done
if ! command -v gmt >/dev/null; then
  echo "make-demo-data: gmt is missing (Debian packages gmt and gmt-gshhg-low)" >&2
  exit 1
fi

# Resolutions: letter, list file, what rivers to take, words for the list.
RESOLUTIONS=(c l i)
for extra in ${GLOBRIX_GSHHG:-}; do
  case $extra in
    high) RESOLUTIONS+=(h) ;;
    full) RESOLUTIONS+=(h f) ;;
    *) echo "make-demo-data: GLOBRIX_GSHHG takes high or full, not $extra" >&2; exit 1 ;;
  esac
done
mapfile -t RESOLUTIONS < <(printf '%s\n' "${RESOLUTIONS[@]}" | awk '!seen[$0]++')

list_name() {
  case $1 in c) echo WORLD ;; *) echo "WORLD$(tr a-z A-Z <<<"$1")" ;; esac
}
resolution_words() {
  case $1 in c) echo crude ;; l) echo low ;; i) echo intermediate ;; h) echo high ;; f) echo full ;; esac
}
river_options() {
  case $1 in c) echo "-I1" ;; *) echo "-I1 -I2" ;; esac
}

# Colours of the lines on a 16-colour screen.
COAST_COLOUR=11   # light cyan
BORDER_COLOUR=12  # light red
RIVER_COLOUR=9    # light blue

mkdir -p "$DEMO/MAPS"
STAMP=$DEMO/MAPS/.made-$(IFS=-; echo "${RESOLUTIONS[*]}")
if [[ ! -e $STAMP || $MAPCONV -nt $STAMP ]]; then
  WORK=$(mktemp -d)
  trap 'rm -rf "$WORK"' EXIT
  rm -f "$DEMO"/MAPS/.made-* "$DEMO"/WORLD*.LST
  for r in "${RESOLUTIONS[@]}"; do
    R=$(tr a-z A-Z <<<"$r")
    LIST=$DEMO/$(list_name "$r").LST
    echo "Making $(basename "$LIST"): GSHHG at $(resolution_words "$r") resolution"
    (
      cd "$WORK"  # gmt leaves its history file in the current directory
      gmt coast -R-180/180/-90/90 -D"$r" -W -M >coast.txt
      gmt coast -R-180/180/-90/90 -D"$r" -N1 -M >borders.txt
      # shellcheck disable=SC2046
      gmt coast -R-180/180/-90/90 -D"$r" $(river_options "$r") -M >rivers.txt
    ) || {
      echo "make-demo-data: gmt coast failed at resolution $r (is gmt-gshhg-$(resolution_words "$r") installed?)" >&2
      exit 1
    }
    printf '; Coastlines, national borders and rivers, GSHHG %s resolution\r\n' \
      "$(resolution_words "$r")" >"$LIST"
    "$MAPCONV" -q "$WORK/coast.txt" -o "$DEMO/MAPS/COAST$R.MP3" -l "$LIST" -c $COAST_COLOUR
    "$MAPCONV" -q "$WORK/borders.txt" -o "$DEMO/MAPS/BORDER$R.MP3" -l "$LIST" -c $BORDER_COLOUR
    "$MAPCONV" -q "$WORK/rivers.txt" -o "$DEMO/MAPS/RIVER$R.MP3" -l "$LIST" -c $RIVER_COLOUR
    if [[ $r == c ]]; then
      # The crude coasts once more in the compact and the text format.
      printf '; Crude coastlines in the compact format\r\n' >"$DEMO/WORLD0.LST"
      "$MAPCONV" -q "$WORK/coast.txt" -o "$DEMO/MAPS/COASTC.MP0" -l "$DEMO/WORLD0.LST" -c $COAST_COLOUR
      printf '; Crude coastlines in the text format\r\n' >"$DEMO/WORLD1.LST"
      "$MAPCONV" -q "$WORK/coast.txt" -o "$DEMO/MAPS/COASTC.MP1" -l "$DEMO/WORLD1.LST" -c $COAST_COLOUR
    fi
  done
  touch "$STAMP"
fi

cp "$ROOT"/data/demo/*.CMD "$ROOT"/data/demo/GLOBRIX.CNF "$DEMO"/
cp "$BUILD/TRIG3.BIN" "$DEMO"/
if [[ -f $ROOT/data/GLOBRIX.HLP ]]; then cp "$ROOT/data/GLOBRIX.HLP" "$DEMO"/; fi
echo "Demo directory: $DEMO"
