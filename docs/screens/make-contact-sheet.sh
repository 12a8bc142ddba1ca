#!/bin/sh
# Regenerates the contact sheet in docs/screens/contact/: a picture of every
# menu screen, of the first screen of every article and of the font screen in
# each of the seven fonts, taken headless from a copy of the built magazine,
# stored as palette PNGs and put together on three half-size sheets with
# ImageMagick (Debian package imagemagick).
#
#   docs/screens/make-contact-sheet.sh [BUILD_DIR]
#
# BUILD_DIR is a build tree holding bin/zine and magazine/ (default: build).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
zine=$build/bin/zine
out=$here/contact

[ -x "$zine" ] || { echo "no $zine: build first" >&2; exit 1; }
command -v montage >/dev/null || { echo "montage missing: apt-get install imagemagick" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/shots"

# The magazine starts with fading on: give every screen time to fade in and
# its marquee time to slide into place before a picture is taken.
settle=wait:2000

# pick N: the keys that choose entry N of a freshly shown menu.
pick() {
    keys=""
    i=1
    while [ "$i" -lt "$1" ]; do keys="$keys Down"; i=$((i + 1)); done
    echo "$keys Enter"
}

# shoot NAME KEYS: one run from a fresh copy of the magazine (a run writes
# its settings file back), keeping the picture of the one snap in KEYS.
shoot() {
    rm -rf "$work/magazine" "$work/png"
    cp -r "$build/magazine" "$work/magazine"
    (cd "$work/magazine" && "$zine" --headless --png "$work/png" --keys "$2" >/dev/null) || true
    [ -f "$work/png/0001.png" ] || { echo "no picture for $1" >&2; exit 1; }
    mv "$work/png/0001.png" "$work/shots/$1.png"
}

# Menu screens: main-menu entry, then the entry of the configuration screen.
shoot menu-01-main "$settle snap"
n=2
for entry in 1:magazine 2:articles 3:library 4:reviews 5:lists 6:advertisements 8:configuration; do
    shoot "menu-$(printf %02d $n)-${entry#*:}" "$settle $(pick "${entry%%:*}") $settle snap"
    n=$((n + 1))
done
shoot menu-09-font "$settle $(pick 8) $settle $(pick 1) $settle snap"
shoot menu-10-music "$settle $(pick 8) $settle $(pick 2) $settle snap"

# Articles, in menu order: main-menu entry, sub-menu entry, name. The viewer
# needs a moment after opening before its first screen is drawn.
n=1
for article in 1:1:foreword 1:2:back 1:3:nfo 1:4:mail \
               2:1:etn 2:2:telstra 2:3:boards 2:4:quotes 2:5:realm 2:6:news \
               3:1:genhack 3:2:sparkers 3:3:mq1 3:4:bong 3:5:diablo 3:6:nofrills \
               4:1:blood 5:1:0514 6:1:reredivo 6:2:rhino; do
    main=${article%%:*}
    rest=${article#*:}
    shoot "article-$(printf %02d $n)-${rest#*:}" "$settle $(pick "$main") $settle $(pick "${rest%%:*}") wait:300 snap"
    n=$((n + 1))
done

# The font screen just after each font has been chosen from it.
n=1
for font in 0-medieval 1-broadway 2-computer 3-hollow 4-old-english 5-hand-writting 6-normal; do
    shoot "font-$font" "$settle $(pick 8) $settle $(pick 1) $settle $(pick $n) $settle snap"
    n=$((n + 1))
done

# The screens at full size (a text screen packs small in a palette PNG) and
# one half-size sheet per group for a first look.
rm -rf "$out"
mkdir -p "$out"
for f in "$work"/shots/*.png; do
    convert "$f" "PNG8:$out/$(basename "$f")"
done
sheet() {
    montage "$work"/shots/"$1"-*.png -geometry 360x200+4+4 -tile 4x \
        -background '#202020' "PNG8:$out/sheet-$1s.png"
}
sheet menu
sheet article
sheet font
du -ch "$out"/*.png | tail -1
