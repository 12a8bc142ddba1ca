#!/usr/bin/env bash
# clang-tidy with the checked-in .clang-tidy over the project's own sources
# (programs, platform, tools, fuzz targets), not over generated code or
# tests. BUILD_DIR must hold compile_commands.json and the generated
# headers, as the sanitizer build does.
#
#   scripts/tidy.sh BUILD_DIR [JOBS]
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
jobs=${2:-$(nproc)}
tidy=$(command -v run-clang-tidy-16 || command -v run-clang-tidy)
[ -f "$build/compile_commands.json" ] || { echo "tidy: no compile_commands.json in $build" >&2; exit 2; }
log=$build/tidy.log
if "$tidy" -quiet -p "$build" -j "$jobs" "^$repo/(platform|zine|setup|tools|fuzz)/.*\.cpp\$" > "$log" 2>&1 &&
    ! grep -qE '(warning|error): ' "$log"; then
    echo "clang-tidy: no findings"
else
    grep -E -A3 '(warning|error): ' "$log" | grep -v 'warnings generated' || tail -n 40 "$log"
    echo "clang-tidy: findings above (whole log in $log)"
    exit 1
fi
