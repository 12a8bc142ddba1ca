#!/bin/sh
# CPU used by `zine` idling on its main menu, in the window (under Xvfb) and
# in the terminal (in a tmux pane), as a share of one core.
#
#   benchmarks/frontend/idle_cpu.sh [BUILD_DIR] [SECONDS]
#
# Each run starts in a fresh copy of the magazine, is left 5 s for start-up
# and the fade-in, then measured for SECONDS (default 20) from the run time
# the kernel keeps for every thread (/proc/PID/task/*/schedstat, in ns).
# Needs Xvfb and tmux; a missing one skips its measurement.
set -eu
build=$(cd "${1:-build}" && pwd)
seconds=${2:-20}
work=$(mktemp -d /tmp/zine-idle-XXXXXX)
xvfb_pid=""
tmux_socket="zine-idle-$$"
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    tmux -L "$tmux_socket" kill-server 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

run_ns() { cat /proc/"$1"/task/*/schedstat | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

measure() {  # measure NAME PID
    sleep 5
    before=$(run_ns "$2")
    sleep "$seconds"
    after=$(run_ns "$2")
    awk -v n="$1" -v d="$((after - before))" -v s="$seconds" \
        'BEGIN { printf "%-9s %.2f%% of one core over %d s\n", n, d / 1e9 / s * 100, s }'
}

fresh_magazine() {  # fresh_magazine DIR
    mkdir -p "$1"
    cp "$build"/magazine/* "$1"/
    rm -f "$1"/SOUND.CFG  # the build's default: the frontends are measured without music
}

if command -v Xvfb > /dev/null; then
    fresh_magazine "$work/window"
    display=":$((200 + $$ % 100))"
    Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp -noreset > /dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    (cd "$work/window" && DISPLAY=$display exec "$build/bin/zine" --window > /dev/null 2>&1) &
    zine_pid=$!
    measure window "$zine_pid"
    kill "$zine_pid" 2>/dev/null || true
else
    echo "window: Xvfb is not installed"
fi

if command -v tmux > /dev/null; then
    fresh_magazine "$work/terminal"
    tmux -L "$tmux_socket" -f /dev/null new-session -d -x 100 -y 30 -c "$work/terminal" \
        "echo \$\$ > pid.txt; exec '$build/bin/zine' --terminal"
    sleep 1
    measure terminal "$(cat "$work/terminal/pid.txt")"
else
    echo "terminal: tmux is not installed"
fi
