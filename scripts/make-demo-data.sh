#!/usr/bin/env bash
# Makes the demo's maps: coastlines, national borders and rivers dumped from
# GMT's GSHHG data and converted by globrix-mapconv into DEMO_DIR/MAPS, with
# the list files that name them (WORLD.LST for the crude resolution,
# WORLDL.LST, WORLDI.LST, WORLDH.LST, WORLDF.LST for the finer ones, and the
# crude coasts once more in the compact and text formats as WORLD0.LST and
# WORLD1.LST), and PACIFIC.LST: the coasts, borders and rivers at low
# resolution (crude when l is not asked for) with longitudes from -25 to
# 335, so that PACIFIC.CMD's window across 180 degrees draws them whole.
# The build runs it for the resolutions c and l.
#
#   scripts/make-demo-data.sh MAPCONV DEMO_DIR [RESOLUTION...]   (default: c l)
#
# Resolutions: c crude, l low, i intermediate (Debian gmt-gshhg-low has
# these), h high (gmt-gshhg-high), f full (gmt-gshhg-full).
set -euo pipefail
if (($# < 2)); then
  sed -n '9p' "$0" | sed 's/^# \{0,1\}/usage: /' >&2
  exit 2
fi
MAPCONV=$(realpath -m "$1")
DEMO=$(realpath -m "$2")
shift 2
RESOLUTIONS=("$@")
((${#RESOLUTIONS[@]})) || RESOLUTIONS=(c l)

if [[ ! -x $MAPCONV ]]; then
  echo "make-demo-data: $MAPCONV is missing; build first" >&2
  exit 1
fi
if ! command -v gmt >/dev/null; then
  echo "make-demo-data: gmt is missing (Debian packages gmt and gmt-gshhg-low)" >&2
  exit 1
fi

list_name() {
  case $1 in c) echo WORLD ;; *) echo "WORLD$(tr a-z A-Z <<<"$1")" ;; esac
}
resolution_words() {
  case $1 in c) echo crude ;; l) echo low ;; i) echo intermediate ;; h) echo high ;; f) echo full ;;
    *) echo "make-demo-data: no resolution $1 (c l i h f)" >&2; exit 2 ;; esac
}
# The resolution of the Pacific maps: low when asked for, else crude.
pacific_resolution() {
  local r
  for r in "$@"; do [[ $r == l ]] && { echo l; return; }; done
  for r in "$@"; do [[ $r == c ]] && { echo c; return; }; done
}
river_options() {
  case $1 in c) echo "-I1" ;; *) echo "-I1 -I2" ;; esac
}

# Colours of the lines on a 16-colour screen.
COAST_COLOUR=11   # light cyan
BORDER_COLOUR=12  # light red
RIVER_COLOUR=9    # light blue

mkdir -p "$DEMO/MAPS"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
for r in "${RESOLUTIONS[@]}"; do
  words=$(resolution_words "$r")
  R=$(tr a-z A-Z <<<"$r")
  LIST=$DEMO/$(list_name "$r").LST
  echo "Making $(basename "$LIST"): GSHHG at $words resolution"
  (
    cd "$WORK"  # gmt leaves its history file in the current directory
    gmt coast -R-180/180/-90/90 -D"$r" -W -M >coast.txt
    gmt coast -R-180/180/-90/90 -D"$r" -N1 -M >borders.txt
    # shellcheck disable=SC2046
    gmt coast -R-180/180/-90/90 -D"$r" $(river_options "$r") -M >rivers.txt
  ) || {
    echo "make-demo-data: gmt coast failed at resolution $r (is gmt-gshhg-$words installed?)" >&2
    exit 1
  }
  printf '; Coastlines, national borders and rivers, GSHHG %s resolution\r\n' "$words" >"$LIST"
  "$MAPCONV" -q "$WORK/coast.txt" -o "$DEMO/MAPS/COAST$R.MP3" -l "$LIST" -c $COAST_COLOUR
  "$MAPCONV" -q "$WORK/borders.txt" -o "$DEMO/MAPS/BORDER$R.MP3" -l "$LIST" -c $BORDER_COLOUR
  "$MAPCONV" -q "$WORK/rivers.txt" -o "$DEMO/MAPS/RIVER$R.MP3" -l "$LIST" -c $RIVER_COLOUR
  if [[ $r == "$(pacific_resolution "${RESOLUTIONS[@]}")" ]]; then
    # The seam in the Atlantic, west of Europe and Africa, so that only
    # Greenland and Antarctica are cut at it.
    printf '; Coastlines, national borders and rivers, GSHHG %s resolution, longitudes -25 to 335\r\n' "$words" \
      >"$DEMO/PACIFIC.LST"
    "$MAPCONV" -q --shift -25 "$WORK/coast.txt" -o "$DEMO/MAPS/PCOAST$R.MP3" -l "$DEMO/PACIFIC.LST" \
      -c $COAST_COLOUR
    "$MAPCONV" -q --shift -25 "$WORK/borders.txt" -o "$DEMO/MAPS/PBORDER$R.MP3" -l "$DEMO/PACIFIC.LST" \
      -c $BORDER_COLOUR
    "$MAPCONV" -q --shift -25 "$WORK/rivers.txt" -o "$DEMO/MAPS/PRIVER$R.MP3" -l "$DEMO/PACIFIC.LST" \
      -c $RIVER_COLOUR
  fi
  if [[ $r == c ]]; then
    printf '; Crude coastlines in the compact format\r\n' >"$DEMO/WORLD0.LST"
    "$MAPCONV" -q "$WORK/coast.txt" -o "$DEMO/MAPS/COASTC.MP0" -l "$DEMO/WORLD0.LST" -c $COAST_COLOUR
    printf '; Crude coastlines in the text format\r\n' >"$DEMO/WORLD1.LST"
    "$MAPCONV" -q "$WORK/coast.txt" -o "$DEMO/MAPS/COASTC.MP1" -l "$DEMO/WORLD1.LST" -c $COAST_COLOUR
  fi
done
