#!/usr/bin/env bash
# Whole-process figures of the window under Xvfb (1600x1200, so the window
# opens at its default 1440x1080), printed as "NAME MIN MEDIAN MAX UNIT":
#
#   first_picture   exec to the first picture in the window (the title
#                   line), RUNS runs; the window stamps the moment it hands
#                   the picture to the display (ZINE_FIRST_PICTURE_STAMP)
#   first_picture_cpu  the CPU zine spent until then (on a busy machine
#                   the wall time above waits for the CPU as well)
#   scroll_cpu      CPU of zine while the scene quotes (60 rows) scroll
#                   without a pause (Down or Up pressed 10 times a second
#                   keeps them moving, 2.5 s each way), in % of one core
#                   over SECONDS, ROUNDS rounds
#   scroll_xserver  the X server's CPU over the same time
#
#   benchmarks/frontend/window_figures.sh BUILD_DIR [RUNS] [SECONDS] [ROUNDS]
#
# Needs Xvfb and xdotool; prints nothing when either is missing.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
zine=${ZINE:-$build/bin/zine}  # another binary of the same magazine, to compare
runs=${2:-10}
seconds=${3:-10}
rounds=${4:-3}
command -v Xvfb > /dev/null && command -v xdotool > /dev/null || exit 0
work=$(mktemp -d "${TMPDIR:-/tmp}/mq-window-XXXXXX")
xvfb_pid="" zine_pid="" keys_pid=""
cleanup() {
    for p in "$keys_pid" "$zine_pid" "$xvfb_pid"; do [ -n "$p" ] && kill "$p" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

summary() {  # summary NAME UNIT < numbers
    sort -n | awk -v n="$1" -v u="$2" '{ a[NR] = $1 } END { if (NR) printf "%s %.2f %.2f %.2f %s\n", n, a[1], a[int((NR + 1) / 2)], a[NR], u }'
}
run_ns() { cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

# -noreset: like a desktop's server, it does not start over whenever the last
# client leaves (between two runs below).
Xvfb -displayfd 4 -screen 0 1600x1200x24 -nolisten tcp -noreset 4> "$work/display" > /dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(cat "$work/display")"
mkdir -p "$work/mag"
cp "$build"/magazine/* "$work/mag/"
rm -f "$work/mag/SOUND.CFG"  # the build's default: measured without music, as the issue's figures

# Exec to the first picture.
: > "$work/cpu"
for _ in $(seq "$runs"); do
    t0=$(date +%s%N)
    (cd "$work/mag" && ZINE_FIRST_PICTURE_STAMP=1 exec "$zine" --window 2> "$work/stamp" > /dev/null) &
    zine_pid=$!
    for _ in $(seq 200); do grep -q 'first picture' "$work/stamp" 2> /dev/null && break; sleep 0.02; done
    kill "$zine_pid" 2> /dev/null || true
    wait "$zine_pid" 2> /dev/null || true
    zine_pid=""
    t1=$(awk '/first picture at/ { print $4 }' "$work/stamp")
    awk '/first picture at/ { print $6 / 1e6 }' "$work/stamp" >> "$work/cpu"
    if [ -n "$t1" ]; then echo $(((t1 - t0) / 1000000)); fi
done | summary first_picture ms
summary first_picture_cpu ms < "$work/cpu"

# Scrolling: the articles screen, its fourth entry, then Down and Up.
way_down=$(printf 'Down %.0s' $(seq 25)) way_up=$(printf 'Up %.0s' $(seq 25))
keys=()
for _ in $(seq $((seconds / 5 + 2))); do keys+=($way_down $way_up); done
scroll=() xserver=()
for _ in $(seq "$rounds"); do
    (cd "$work/mag" && exec "$zine" --window > /dev/null 2>&1) &
    zine_pid=$!
    window=""
    for _ in $(seq 100); do
        window=$(xdotool search --onlyvisible --name '^MoonQuill issue #3$' 2> /dev/null | head -n 1) && [ -n "$window" ] && break
        sleep 0.1
    done
    xdotool windowfocus --sync "$window" 2> /dev/null || true
    sleep 3
    xdotool key Down Return
    sleep 2
    xdotool key Down Down Down Return
    sleep 1
    xdotool key --delay 100 "${keys[@]}" &
    keys_pid=$!
    sleep 2
    z0=$(run_ns "$zine_pid") x0=$(run_ns "$xvfb_pid")
    sleep "$seconds"
    z1=$(run_ns "$zine_pid") x1=$(run_ns "$xvfb_pid")
    scroll+=("$(awk -v d="$((z1 - z0))" -v s="$seconds" 'BEGIN { printf "%.2f", d / 1e9 / s * 100 }')")
    xserver+=("$(awk -v d="$((x1 - x0))" -v s="$seconds" 'BEGIN { printf "%.2f", d / 1e9 / s * 100 }')")
    kill "$keys_pid" "$zine_pid" 2> /dev/null || true
    wait "$keys_pid" "$zine_pid" 2> /dev/null || true
    keys_pid="" zine_pid=""
done
printf '%s\n' "${scroll[@]}" | summary scroll_cpu "%core"
printf '%s\n' "${xserver[@]}" | summary scroll_xserver "%core"
