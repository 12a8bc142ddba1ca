#!/bin/sh
# Records docs/tour.gif: a short headless tour of the magazine on machine
# time: the main menu and its marquee, the magazine's menu, an article
# gliding down, then fading switched on in the configuration menu, which
# fades in (one fade only: a fade changes every pixel of every frame, the
# costliest thing a GIF can hold)., as an animated GIF of every frame change.
#
#   docs/make-tour.sh [BUILD_DIR]
#
# BUILD_DIR is a build tree holding bin/zine and magazine/ (default: build).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
zine=$build/bin/zine
[ -x "$zine" ] || { echo "no $zine: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/magazine" "$work/magazine"
rm -f "$work/magazine/SOUND.CFG"  # the build's default: the tour stays as it was recorded
# Fading off, the built-in font, whatever the build's settings file says.
printf '\000\000\006' > "$work/magazine/mq-03.cfg"

keys="wait:900 Enter wait:800 Down wait:150 Down wait:150 Enter wait:300 Down wait:250 Down wait:600 Esc
      wait:300 Esc wait:900 End wait:200 Enter wait:800 Down wait:150 Down wait:150 Enter wait:1500 snap"
(cd "$work/magazine" && "$zine" --headless --record "$work/tour.gif" --keys "$keys" >/dev/null) || true
[ -s "$work/tour.gif" ] || { echo "no recording" >&2; exit 1; }
mv "$work/tour.gif" "$here/tour.gif"
echo "docs/tour.gif: $(wc -c < "$here/tour.gif") bytes"
