#!/usr/bin/env bash
# Builds a Debian package of the programs from a build folder: installs it
# into a staging root (DESTDIR, prefix /usr) and packs that with dpkg-deb.
# The package depends on what scripts/deps-run.txt lists.
#
#   scripts/package-deb.sh BUILD_DIR OUT_DIR [COMPRESSION]
#
# prints the .deb's path. COMPRESSION is dpkg-deb's (xz by default, as
# readers get it; the package test asks for none, which packs the same
# files in a second instead of ten).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
stage=$(mktemp -d)
chmod 755 "$stage"
trap 'rm -rf "$stage"' EXIT

DESTDIR="$stage" cmake --install "$build" --prefix /usr --strip > /dev/null
gzip -9n "$stage"/usr/share/man/man6/*.6
depends=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/deps-run.txt" | paste -sd, | sed 's/,/, /g')
mkdir -p "$stage/DEBIAN"
cat > "$stage/DEBIAN/control" <<CONTROL
Package: moonquill
Version: $version
Architecture: $arch
Maintainer: MoonQuill editors <editors@moonquill.example>
Installed-Size: $(du -sk --exclude=DEBIAN "$stage" | cut -f1)
Depends: $depends
Section: games
Priority: optional
Homepage: https://moonquill.example/
Description: MoonQuill issue #3, a 1997-style disk magazine
 Menus, articles that glide by with pixel-smooth scrolling, seven screen
 fonts, palette fades, tracker music and a competition, read in 80-column
 colour text mode on a small emulated PC, in a window or a terminal.
 moonquill-setup chooses the sound card.
CONTROL
deb="$out/moonquill_${version}_${arch}.deb"
dpkg-deb --root-owner-group -Z"${3:-xz}" --build "$stage" "$deb" > /dev/null
echo "$deb"
