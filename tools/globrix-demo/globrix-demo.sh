#!/usr/bin/env bash
# globrix-demo [--headless] [DIR]: copies the demo (command files, list
# files, configuration and maps) into DIR, a new folder globrix-demo in the
# current directory by default, draws its seven views there as PNG pictures
# and runs the tour: in the window when a display is there, otherwise
# headless into TOUR.PIC.
set -euo pipefail

NAME=globrix-demo
usage() {
  cat <<'TEXT'
Usage: globrix-demo [--headless] [DIR]
Copies the GLOBRIX demo into DIR (default: a new folder globrix-demo in the
current directory), draws its seven views there as PNG pictures and shows the
tour in the window; without a display (or with --headless) the tour is
saved to TOUR.PIC instead.

  --headless     no window, pictures only
  -h, --help     this text
  -V, --version  the version
TEXT
}
fail_usage() {
  echo "$NAME: $1" >&2
  echo "Try '$NAME --help'." >&2
  exit 2
}

HEADLESS=0
DIR=
ENDED=0
for arg in "$@"; do
  if ((ENDED == 0)); then
    case $arg in
      --headless) HEADLESS=1; continue ;;
      -h | --help) usage; exit 0 ;;
      -V | --version) echo "$NAME @GLOBRIX_VERSION@"; exit 0 ;;
      --) ENDED=1; continue ;;
      -?*) fail_usage "unknown option ${arg%%=*}" ;;
    esac
  fi
  [[ -z $DIR ]] || fail_usage "more than one directory given"
  DIR=$arg
done

# The viewer beside this script; the demo in the data directory that an
# install (bin/../share/globrix) or a build tree (share/globrix) keeps.
HERE=$(dirname "$(readlink -f "$0")")
GLOBRIX=$HERE/globrix
DEMO=
for candidate in "$HERE/../share/globrix/demo" "$HERE/share/globrix/demo"; do
  if [[ -d $candidate ]]; then DEMO=$candidate; break; fi
done
if [[ ! -x $GLOBRIX || -z $DEMO ]]; then
  echo "$NAME: the viewer or its demo is missing beside $HERE" >&2
  exit 1
fi

if [[ -z $DIR ]]; then
  # A folder of an earlier demo is used again; anything else is left alone.
  DIR=globrix-demo
  if [[ -e $DIR && ! -e $DIR/TOUR.CMD ]]; then
    echo "$NAME: $DIR exists and holds no demo; name a directory to use" >&2
    exit 1
  fi
fi
mkdir -p -- "$DIR"
cp -R -- "$DEMO"/. "$DIR"/
cd -- "$DIR"
if ! compgen -G '*.LST' >/dev/null; then
  echo "$NAME: this demo has no maps (they are made when gmt is there at build time)" >&2
fi

echo "Drawing the views headless:"
for view in WORLD EUROPE NAMERICA ARCTIC ANTARCT LONLAT PACIFIC; do
  "$GLOBRIX" --headless --screenshot "$view.png" "$view.CMD" >/dev/null
  echo "  $DIR/$view.png"
done

# The tour appends every view to TOUR.PIC; a fresh file each time.
rm -f TOUR.PIC
if ((HEADLESS)) || [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} ]]; then
  "$GLOBRIX" --headless TOUR.CMD >/dev/null
  echo "  $DIR/TOUR.PIC (all six screens, saved by the S command)"
  # Name the viewer as the user can start it from DIR: by name when it is on
  # the PATH, else by the shorter of its relative and its absolute path.
  viewer=$GLOBRIX
  relative=$(realpath --relative-to=. -- "$GLOBRIX" 2>/dev/null || true)
  if [[ -n $relative && ${#relative} -lt ${#viewer} ]]; then
    [[ $relative == */* ]] || relative=./$relative
    viewer=$relative
  fi
  if [[ $(command -v globrix 2>/dev/null) -ef $GLOBRIX ]]; then viewer=globrix; fi
  echo "With a display: cd $DIR && $viewer   (then X EUROPE <Enter>, ? for help)"
  exit 0
fi
cat <<'TEXT'
Starting the window with the tour. When it has drawn the last view:
  X then a view name and Enter draws it again: WORLD EUROPE NAMERICA ARCTIC ANTARCT LONLAT
  PACIFIC
  ? shows the help, M the settings, Q quits.
TEXT
exec "$GLOBRIX" TOUR.CMD
