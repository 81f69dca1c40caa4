#!/usr/bin/env bash
# Builds GLOBRIX for the browser: a static site in build-web/site/ (the page,
# globrix.js, globrix.wasm, the demo files in globrix-data.data and the
# bigger maps in later/, fetched when a command asks for them) that any
# static web server serves, for example
#   cd build-web/site && python3 -m http.server 8000
# and then http://localhost:8000/?cmd=EUROPE
#
#   bash scripts/web.sh [--no-setup]
#
#   --no-setup   do not call scripts/setup-deps.sh (no apt)
#   GLOBRIX_BUILD_DIR=DIR   the native build that makes the demo data (build/)
#
# The host tools (font generator, map converter, trig table) are built
# natively first; the viewer itself is built with Debian's emscripten.
set -euo pipefail
cd "$(dirname "$0")/.."

SETUP=1
for arg in "$@"; do
  case $arg in
    --no-setup) SETUP=0 ;;
    -h | --help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "web.sh: unknown option $arg" >&2; exit 2 ;;
  esac
done
if ((SETUP)); then bash scripts/setup-deps.sh; fi
if ! command -v emcmake >/dev/null; then
  echo "web.sh: emscripten is missing (Debian package emscripten)" >&2
  exit 1
fi

JOBS=${GLOBRIX_JOBS:-$(nproc)}
NATIVE=${GLOBRIX_BUILD_DIR:-build}
OUT=build-web
SITE=$OUT/site

# Debian's emcc runs its JavaScript tools with node and finds their modules
# (acorn among them) only through NODE_PATH when node is not Debian's own.
acorn=$(dpkg -L node-acorn 2>/dev/null | grep -m1 -E '/(node_modules|nodejs)/acorn$' || true)
if [[ -n $acorn ]]; then export NODE_PATH=${NODE_PATH:+$NODE_PATH:}$(dirname "$acorn"); fi

echo "Building the host tools and the demo data in $NATIVE/"
cmake -S . -B "$NATIVE" >/dev/null
cmake --build "$NATIVE" -j"$JOBS" --target globrix-fontgen globrix-mapconv globrix-trigtable \
  globrix_demo_maps

echo "Building the viewer for WebAssembly in $OUT/wasm/"
emcmake cmake -S . -B "$OUT/wasm" -DCMAKE_BUILD_TYPE=Release -DGLOBRIX_WERROR=ON \
  -DGLOBRIX_HOST_FONTGEN="$(realpath "$NATIVE/globrix-fontgen")" >/dev/null
cmake --build "$OUT/wasm" -j"$JOBS"

echo "Putting the site together in $SITE/"
rm -rf "$SITE" "$OUT/data"
mkdir -p "$SITE" "$OUT/data"
# The demo directory, as scripts/demo.sh makes it, is the program's current
# directory: its command files, lists and maps (with the intermediate
# resolution), the configuration, the help file and the trig table.
SHARE=$NATIVE/share/globrix
cp -r "$SHARE/demo/." "$OUT/data/"
cp "$SHARE/GLOBRIX.HLP" "$SHARE/TRIG3.BIN" "$OUT/data/"
bash scripts/make-demo-data.sh "$NATIVE/globrix-mapconv" "$OUT/data" i >/dev/null
find "$OUT/data" -name '.*' -type f -delete
# The first download holds what the first picture needs: the program's
# files and the crude maps. Every other map stays beside the site and is
# fetched when the program opens it; globrix-later.js names them with their
# sizes, and the page puts an empty file in each one's place until then.
rm -rf "$OUT/first"
cp -r "$OUT/data" "$OUT/first"
mkdir -p "$SITE/later"
later=()
while IFS= read -r -d '' file; do
  name=${file#"$OUT/first/"}
  case ${name##*/} in
    *C.MP0 | *C.MP1 | *C.MP3) continue ;;
  esac
  mkdir -p "$SITE/later/$(dirname "$name")"
  mv "$file" "$SITE/later/$name"
  later+=("  \"$name\": $(stat -c %s "$SITE/later/$name"),")
done < <(find "$OUT/first/MAPS" -type f -print0 | sort -z)
{
  echo '// The map files fetched when the program opens them, with their sizes.'
  echo 'var GlobrixLaterFiles = {'
  printf '%s\n' "${later[@]}"
  echo '};'
} >"$SITE/globrix-later.js"
python3 /usr/share/emscripten/tools/file_packager.py "$SITE/globrix-data.data" \
  --preload "$OUT/first@/globrix" --js-output="$SITE/globrix-data.js" \
  >/dev/null 2>"$OUT/file_packager.log" || { cat "$OUT/file_packager.log" >&2; exit 1; }
cp "$OUT/wasm/globrix.js" "$OUT/wasm/globrix.wasm" "$SITE/"
cp "$OUT/wasm/index.html" web/page.js web/page.css web/favicon.svg "$SITE/"
du -sb "$SITE"/globrix.wasm "$SITE"/globrix.js "$SITE"/globrix-data.data "$SITE"/globrix-data.js "$SITE"/later \
  | awk '{ printf "  %-28s %9d bytes\n", $2, $1 }'
echo "Serve it with: (cd $SITE && python3 -m http.server 8000), then open http://localhost:8000/"
