#!/usr/bin/env bash
# Fetches the npm packages of scripts/deps-npm.txt, each at its version, into
# ~/.cache/moonquill/npm/NAME-VERSION/ (the package's files, without its
# dependencies: what is used is its built dist/). npm checks each tarball
# against the registry's integrity digest; a package already there is not
# fetched again. Prints the folder of each package, one a line.
#
#   scripts/fetch-npm.sh
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${XDG_CACHE_HOME:-$HOME/.cache}/moonquill/npm
command -v npm > /dev/null || "$here/install-deps.sh" npm-client
while read -r spec _; do
  spec=${spec%%#*}
  [ -n "$spec" ] || continue
  name=${spec%@*} version=${spec##*@}
  folder="$cache/$name-$version"
  if [ ! -f "$folder/package.json" ]; then
    scratch=$(mktemp -d "${TMPDIR:-/tmp}/mq-npm-XXXXXX")
    (cd "$scratch" && npm pack --silent "$spec" > /dev/null)
    mkdir -p "$cache"
    rm -rf "$folder.part" && mkdir -p "$folder.part"
    tar -xzf "$scratch"/*.tgz -C "$folder.part" --strip-components=1
    rm -rf "$scratch"
    grep -q "\"version\": \"$version\"" "$folder.part/package.json" || { echo "fetch-npm: $spec is not what npm gave" >&2; exit 1; }
    mv "$folder.part" "$folder"
  fi
  echo "$folder"
done < "$here/deps-npm.txt"
