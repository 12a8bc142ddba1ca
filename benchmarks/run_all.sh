#!/usr/bin/env bash
# Every benchmark of the project and the whole-process figures, printed as
# one table with each figure beside its aim:
#   scan-out, article load and render, music mixing per card type and the
#   DOS heap under each tune (Google Benchmark binaries of BUILD_DIR);
#   start-up to the main menu's first frame (headless, median of 5 runs);
#   CPU of the window (under Xvfb) and the terminal (in tmux) idling on the
#   main menu for SECONDS, and of the window with music playing (SDL's dummy
#   audio device consumes the sound in real time).
#
#   benchmarks/run_all.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
work=$(mktemp -d "${TMPDIR:-/tmp}/mq-bench-XXXXXX")
xvfb_pid="" tmux_socket="mq-bench-$$"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null || true
    tmux -L "$tmux_socket" kill-server 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

rows=()
failed=0
# row FIGURE VALUE UNIT AIM_OP AIM [NOTE]: one line of the table; AIM_OP is <= or <.
row() {
    local verdict
    if [ "$2" = "-" ]; then verdict="skipped${6:+ ($6)}"
    elif awk -v v="$2" -v a="$5" -v op="$4" 'BEGIN { exit !(op == "<" ? v < a : v <= a) }'; then verdict=ok
    else verdict=MISSED; failed=1; fi
    rows+=("$(printf '%-52s %9s %-6s %2s %-6s %s' "$1" "$2" "$3" "$4" "$5" "$verdict")")
}

# Google Benchmark: "name,iterations,real_time,cpu_time,time_unit,...,counters"
bench() {  # bench BINARY -> name cpu_time unit [last counter]
    "$build/bin/$1" --benchmark_format=csv 2> /dev/null | awk -F, 'NR > 1 { gsub(/"/, "", $1); print $1, $4, $5, $NF }'
}

while read -r name cpu unit _; do
    [ "$name" = BM_ScanOutFrame ] && row "scan-out of one frame" "$(awk -v t="$cpu" 'BEGIN { printf "%.3f", t / 1000 }')" ms "<=" 0.2
done < <(bench frontend_bench)
while read -r name cpu unit _; do
    row "article load and render (longest article)" "$(awk -v t="$cpu" 'BEGIN { printf "%.3f", t / 1000 }')" ms "<=" 1
done < <(bench reader_benchmarks)
while read -r name cpu unit _; do
    row "mixing 1 s of 44.1 kHz: ${name#one_second_of_music/}" "$(printf '%.2f' "$cpu")" ms "<" 10
done < <(bench music_bench)
while read -r name cpu unit kib; do
    tune=${name#load_and_release/}
    row "DOS heap held by tune: $tune" "$(printf '%.1f' "$kib")" KiB "<=" 448
    row "tune load and release: $tune" "$(printf '%.3f' "$cpu")" ms "<=" 5
done < <(bench dos_heap_bench)

# Start-up: from exec to the main menu waiting for its first key (the empty
# key script then stops the run at once), on virtual time.
mkdir -p "$work/startup"
cp "$build"/magazine/* "$work/startup/"
rm -f "$work/startup/SOUND.CFG"  # the build's default: start-up is measured without music
times=()
for i in 1 2 3 4 5; do
    t0=$(date +%s%N)
    (cd "$work/startup" && "$build/bin/zine" --headless --keys '' > /dev/null 2>&1 || true)
    times+=($((($(date +%s%N) - t0) / 1000000)))
done
startup=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
row "start-up to the main menu's first frame" "$startup" ms "<=" 250

# Whole process: CPU time of all threads (schedstat, ns) over SECONDS after
# 6 s for start-up, fade-in and marquee.
run_ns() { cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
fresh() {  # fresh NAME [sound]: a copy of the magazine, with a Sound Blaster 16 when asked
    mkdir -p "$work/$1"
    cp "$build"/magazine/* "$work/$1/"
    rm -f "$work/$1/SOUND.CFG"  # the build's default
    [ "${2:-}" = sound ] && printf '\x04\x00\x20\x02\x07\x01\x44\xac' > "$work/$1/SOUND.CFG"
    return 0
}
declare -A idle_pid
if command -v Xvfb > /dev/null; then
    display=":$((300 + $$ % 100))"
    Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp > /dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    fresh window
    (cd "$work/window" && DISPLAY=$display exec "$build/bin/zine" --window > /dev/null 2>&1) &
    idle_pid[window]=$!
    fresh window_music sound
    (cd "$work/window_music" && DISPLAY=$display SDL_AUDIODRIVER=dummy exec "$build/bin/zine" --window > /dev/null 2>&1) &
    idle_pid[window_music]=$!
    pids+=("${idle_pid[window]}" "${idle_pid[window_music]}")
fi
if command -v tmux > /dev/null; then
    fresh terminal
    tmux -L "$tmux_socket" -f /dev/null new-session -d -x 100 -y 30 -c "$work/terminal" \
        "echo \$\$ > pid.txt; exec '$build/bin/zine' --terminal"
    sleep 1
    idle_pid[terminal]=$(cat "$work/terminal/pid.txt")
fi
sleep 5
declare -A before
for k in "${!idle_pid[@]}"; do before[$k]=$(run_ns "${idle_pid[$k]}"); done
sleep "$seconds"
share() {  # share KEY: percent of one core
    local after
    after=$(run_ns "${idle_pid[$1]}")
    awk -v d="$((after - ${before[$1]}))" -v s="$seconds" 'BEGIN { printf "%.2f", d / 1e9 / s * 100 }'
}
if [ -n "${idle_pid[window]:-}" ]; then
    row "window idle on the main menu (${seconds} s)" "$(share window)" "% core" "<=" 2
    row "window idle with music (${seconds} s)" "$(share window_music)" "% core" "<=" 3
else
    row "window idle on the main menu" - "% core" "<=" 2 "no Xvfb"
    row "window idle with music" - "% core" "<=" 3 "no Xvfb"
fi
if [ -n "${idle_pid[terminal]:-}" ]; then
    row "terminal idle on the main menu (${seconds} s)" "$(share terminal)" "% core" "<=" 2
else
    row "terminal idle on the main menu" - "% core" "<=" 2 "no tmux"
fi

printf '%-52s %9s %-6s %-9s %s\n' figure measured unit aim verdict
printf '%s\n' "${rows[@]}"
exit $failed
