#!/usr/bin/env bash
# What the host-call guard costs the compile of the program targets (the
# console services, the sound kit, the magazine and setup): each round
# touches their sources and the guard, then rebuilds them in three build
# folders, in turn: without the guard, with the guard read as it is
# (-include), and with the guard precompiled once for all of them (as the
# build does). The figure of a build is the sum of the seconds its compiles
# took (.ninja_log), the precompiled header's own compile included. Prints
# min / median / max of ROUNDS rounds for each, and each as a multiple of
# the build without the guard.
#
#   benchmarks/guard_compile_time.sh [ROUNDS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=${1:-5}
jobs=${2:-2}
work=$(mktemp -d "${TMPDIR:-/tmp}/mq-guard-XXXXXX")
trap 'rm -rf "$work"' EXIT
targets=(platform_console platform_soundkit zine_reader zine_music zine_shell zine_export setup_lib zine setup)
mapfile -t sources < <(git ls-files 'platform/console/*.cpp' 'platform/soundkit/*.cpp' 'zine/*.cpp' 'setup/*.cpp')

declare -A flags=(
    [none]="-DZINE_HOST_CALL_GUARD=OFF"
    [include]="-DZINE_GUARD_PCH=OFF"
    [precompiled]=""
)
kinds=(none include precompiled)
for k in "${kinds[@]}"; do
    # shellcheck disable=SC2086
    cmake -S . -B "$work/$k" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZINE_TESTS=OFF ${flags[$k]} > /dev/null
    ninja -C "$work/$k" -j "$jobs" "${targets[@]}" > /dev/null
done

# Seconds of the compiles a rebuild added to the log.
compile_seconds() {  # compile_seconds BUILD_DIR FIRST_NEW_LINE
    tail -n +"$2" "$1/.ninja_log" | awk '!/^#/ && ($4 ~ /\.o$/ || $4 ~ /\.gch$/ || $4 ~ /\.pch$/) { s += $2 - $1 } END { printf "%.2f", s / 1000 }'
}

declare -A results
for ((r = 0; r < rounds; ++r)); do
    touch platform/no_host_calls.h "${sources[@]}"
    for ((i = 0; i < 3; ++i)); do
        k=${kinds[$(((r + i) % 3))]}
        first=$(($(wc -l < "$work/$k/.ninja_log") + 1))
        ninja -C "$work/$k" -j "$jobs" "${targets[@]}" > /dev/null
        results[$k]+="$(compile_seconds "$work/$k" "$first") "
    done
done

median() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { printf "%s %s %s", v[1], v[int((NR + 1) / 2)], v[NR] }'; }
read -r _ none_median _ <<< "$(median <<< "${results[none]}")"
echo "compile seconds of the program targets ($rounds rounds, -j$jobs, load $(cut -d' ' -f1-3 /proc/loadavg)): min / median / max"
for k in "${kinds[@]}"; do
    read -r lo mid hi <<< "$(median <<< "${results[$k]}")"
    printf '  %-12s %7s / %7s / %7s s   %s x without the guard\n' "$k" "$lo" "$mid" "$hi" \
        "$(awk -v a="$mid" -v b="$none_median" 'BEGIN { printf "%.3f", a / b }')"
done
