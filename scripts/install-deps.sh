#!/usr/bin/env bash
# Installs the Debian packages of the named lists (scripts/deps-NAME.txt;
# run, build and test without names), only those that are missing, so a
# fresh machine gets everything and a prepared one loses no time.
#
#   scripts/install-deps.sh [NAME...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ $# -eq 0 ] && set -- run build test
wanted=()
for list in "$@"; do
  file="$here/deps-$list.txt"
  [ -f "$file" ] || { echo "install-deps.sh: no package list $file" >&2; exit 1; }
  while read -r pkg _; do
    pkg=${pkg%%#*}
    [ -n "$pkg" ] && wanted+=("$pkg")
  done < "$file"
done
[ ${#wanted[@]} -eq 0 ] && exit 0
# One query for all of them: a build with nothing to do stays quick.
declare -A installed=()
while read -r pkg status; do
  [ "$status" = "install ok installed" ] && installed[$pkg]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${wanted[@]}" 2>/dev/null)
missing=()
for pkg in "${wanted[@]}"; do
  [ -n "${installed[$pkg]:-}" ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
