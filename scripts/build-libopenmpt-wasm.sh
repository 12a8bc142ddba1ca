#!/usr/bin/env bash
# Builds libopenmpt as a static WebAssembly library with emscripten, from
# Debian's source package of the version the native build uses, and keeps it
# outside the clone so later builds and CI reuse it:
#
#   scripts/build-libopenmpt-wasm.sh      # prints the install prefix
#
# The prefix is ~/.cache/moonquill/libopenmpt-wasm/VERSION-emEMVERSION-FLAGS
# (include/ and lib/libopenmpt.a). A finished prefix is never built again; a
# build that stopped halfway leaves only a scratch folder that the next run
# throws away. The sources come through a private apt configuration holding
# a deb-src entry of its own, so the system's apt setup is left untouched.
set -euo pipefail

cache=${XDG_CACHE_HOME:-$HOME/.cache}/moonquill
jobs=${JOBS:-4}
# Everything the library is built with: a change here is a new cache entry.
# -fexceptions: the library reports load failures by C++ exceptions, caught
# inside it, so it needs emscripten's exception catching like our own code.
cflags="-O2 -fexceptions"
configure_flags=(--disable-shared --enable-static --disable-openmpt123 --disable-examples
  --disable-tests --disable-doxygen-doc
  --without-zlib --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile
  --without-pulseaudio --without-portaudio --without-portaudiocpp --without-sndfile
  --without-flac)

version=$(dpkg-query -W -f='${Version}' libopenmpt-dev 2>/dev/null ||
  apt-cache policy libopenmpt-dev | sed -n 's/ *Candidate: //p')
[ -n "$version" ] && [ "$version" != "(none)" ] || { echo "libopenmpt-wasm: no libopenmpt-dev version known to apt" >&2; exit 1; }
em_version=$(emcc -dumpversion)
flags_id=$(printf '%s\n' "$cflags" "${configure_flags[@]}" | sha256sum | cut -c1-8)
prefix=$cache/libopenmpt-wasm/$version-em$em_version-$flags_id
if [ -f "$prefix/lib/libopenmpt.a" ]; then
  echo "$prefix"
  exit 0
fi

# The emscripten of Debian finds its JavaScript modules (acorn) only here.
export NODE_PATH=/usr/share/nodejs
# configure's test programs run under node; its fetch would try the network.
export NODE_OPTIONS=--no-experimental-fetch

work=$cache/libopenmpt-wasm/scratch.$$
trap 'rm -rf "$work"' EXIT
mkdir -p "$work"

# A private apt: the system's Debian entries turned into deb-src, with lists
# and downloads in the scratch folder.
apt_dir=$work/apt
mkdir -p "$apt_dir/sources" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
  sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/sources/debian-src.sources"
else
  grep -E '^deb [^#]*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$apt_dir/sources/debian-src.list"
fi
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
  -o "APT::Sandbox::User=$(id -un)" -o Debug::NoLocking=1)
echo "libopenmpt-wasm: fetching the source of libopenmpt $version" >&2
apt-get "${apt_opts[@]}" -qq update >&2
(cd "$work" && apt-get "${apt_opts[@]}" -qq source "libopenmpt=$version" >&2)
src=$(find "$work" -maxdepth 1 -type d -name 'libopenmpt-*' | head -n 1)
[ -n "$src" ] || { echo "libopenmpt-wasm: apt-get source left no source folder" >&2; exit 1; }

echo "libopenmpt-wasm: building with emscripten $em_version (several minutes)" >&2
(
  cd "$src"
  emconfigure ./configure --prefix="$prefix" "${configure_flags[@]}" \
    CFLAGS="$cflags" CXXFLAGS="$cflags" >"$work/configure.log" 2>&1 ||
    { tail -n 40 "$work/configure.log" >&2; exit 1; }
  emmake make -j "$jobs" >"$work/make.log" 2>&1 || { tail -n 40 "$work/make.log" >&2; exit 1; }
  emmake make install DESTDIR="$work/stage" >>"$work/make.log" 2>&1 || { tail -n 40 "$work/make.log" >&2; exit 1; }
)
rm -rf "$prefix"
mv "$work/stage$prefix" "$prefix"
echo "$prefix"
