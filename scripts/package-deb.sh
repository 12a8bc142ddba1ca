#!/usr/bin/env bash
# Builds the Debian package as Debian builds packages: the working tree (its
# build folders and .git left out) with packaging/debian/ as its debian/
# folder, built by dpkg-buildpackage with debhelper (dpkg-buildflags'
# hardened flags, dh_strip keeping the debug symbols apart in the -dbgsym
# package, dh_shlibdeps working out Depends). The compiler's work is kept
# in OUT_DIR/deb/obj, so a second build only compiles what changed.
#
#   scripts/package-deb.sh OUT_DIR
#
# prints the .deb's path; the -dbgsym package and the .changes lie in
# OUT_DIR/deb/. JOBS sets the build's parallel jobs.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
work="$out/deb"
src="$work/moonquill"

version=$(sed -n 's/^project(moonquill VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
logged=$(dpkg-parsechangelog -l "$top/packaging/debian/changelog" -S Version)
if [ "$version" != "$logged" ]; then
  echo "package-deb.sh: the project is version $version, packaging/debian/changelog says $logged" >&2
  exit 1
fi

# A fresh copy of the sources each time; their times are kept, so the
# build folder beside it sees what changed.
rm -rf "$src"
mkdir -p "$src" "$work/obj"
inside=${out#"$top"/}
tar -C "$top" --exclude=./.git --exclude='./build*' --exclude="./$inside" -cf - . | tar -C "$src" -xf -
cp -a "$top/packaging/debian" "$src/debian"

(cd "$src" && DEB_BUILD_OPTIONS="parallel=${JOBS:-$(nproc)}" MOONQUILL_DEB_BUILD_DIR="$work/obj" dpkg-buildpackage -b -nc -us -uc > "$work/build.log" 2>&1) || {
  tail -n 40 "$work/build.log" >&2
  echo "package-deb.sh: dpkg-buildpackage failed; all it said is in $work/build.log" >&2
  exit 1
}
arch=$(dpkg --print-architecture)
cp "$work/moonquill_${version}_${arch}.deb" "$out/"
echo "$out/moonquill_${version}_${arch}.deb"
