#!/usr/bin/env bash
# Whole-process figures of the window under Xvfb, beside those of a DOS
# emulator (Debian's dosbox running POLL.COM, a program that polls the
# keyboard at every retrace: see ../shared/bench/README.md) measured over
# the same seconds, where dosbox is installed. Prints "NAME MIN MEDIAN MAX
# UNIT" lines, and "note TEXT" lines that say what was not measured or was
# thrown away:
#
#   first_picture       exec to the first picture: the first pixel other
#                       than black on the screen (screen_watch), RUNS runs
#   first_picture_cpu   the CPU zine spent until it handed that picture to
#                       the display (ZINE_FIRST_PICTURE_STAMP)
#   menu_done           exec to the finished main menu with fading off (95 %
#                       of the screen as it stays)
#   dosbox_first_picture  exec to dosbox's first picture (its prompt),
#                       the runs taking turns with zine's
#
# The starts run as an ordinary user (nobody) where the script runs as
# root, as a person starts the programs: for root the X library keeps no
# compose cache, and both programs would read the locale's compose table
# at every start. BENCH_AS_ROOT=1 measures them as root.
#   scroll_cpu@SIZE     CPU of zine while the scene quotes (60 rows) scroll
#                       without a pause (Down or Up typed 10 times a second,
#                       2.5 s each way), in % of one core over SECONDS, ROUNDS
#                       rounds; SIZE is the window as measured (WxH, "full-"
#                       before it for a window as large as the screen)
#   scroll_xserver@SIZE the CPU of zine's X server over the same seconds
#   dosbox_cpu@SIZE     dosbox polling, on an X server of its own of the
#                       same size, over the same seconds
#   dosbox_xserver@SIZE dosbox's X server
#   scroll_ratio@SIZE   zine's CPU over dosbox's, round by round
#
# A round counts only when the article is on the screen as it begins and
# as it ends: the window's Ctrl+F5 picture there must equal the headless
# picture of the article's top (Home glides back to it after the
# measurement). Every key is released after each round (a key left down
# would be a held key for the next round's program).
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
# SCREEN:HOW, HOW "window" (the window the screen gives by default) or "full"
screens=${WINDOW_SCREENS:-"1600x1200:window 1920x1080:window 1920x1080:full 2560x1440:full 3840x2160:full"}
command -v Xvfb > /dev/null && command -v xdotool > /dev/null || exit 0
have_dosbox=0
command -v dosbox > /dev/null && have_dosbox=1
poll_com=${POLL_COM:-$(cd "$(dirname "$0")/../../.." && pwd)/shared/bench/POLL.COM}
[ -f "$poll_com" ] || have_dosbox=0
work=$(mktemp -d "${TMPDIR:-/tmp}/mq-window-XXXXXX")
pids=()
cleanup() {
    touch "$work/stop" 2> /dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

summary() {  # summary NAME UNIT < numbers
    sort -n | awk -v n="$1" -v u="$2" '{ a[NR] = $1 } END { if (NR) printf "%s %.2f %.2f %.2f %s\n", n, a[1], a[int((NR + 1) / 2)], a[NR], u }'
}
run_ns() { cat /proc/"$1"/task/*/schedstat 2> /dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
share() {  # share NS_BEFORE NS_AFTER: % of one core over SECONDS
    awk -v d="$(($2 - $1))" -v s="$seconds" 'BEGIN { printf "%.2f", d / 1e9 / s * 100 }'
}

# xserver SCREEN: an X server of its own (black background, never resets,
# like a desktop's); its pid in xserver_pid, its display in xserver_display.
xserver() {
    local file="$work/display.$RANDOM"
    Xvfb -displayfd 4 -screen 0 "$1x24" -br -nolisten tcp -noreset 4> "$file" > /dev/null 2>&1 &
    xserver_pid=$!
    pids+=("$xserver_pid")
    for _ in $(seq 200); do [ -s "$file" ] && break; sleep 0.05; done
    xserver_display=":$(cat "$file")"
}
# A copy of the magazine, without music (the build's default SOUND.CFG is
# not copied), fading on or off.
magazine() {  # magazine DIR on|off
    mkdir -p "$1"
    cp "$build"/magazine/* "$1/"
    rm -f "$1/SOUND.CFG"
    [ "$2" = off ] && printf '\x00\x00\x00' > "$1/mq-03.cfg"
    return 0
}
dosbox_dir="$work/dos"
mkdir -p "$dosbox_dir/c" "$dosbox_dir/home"
[ "$have_dosbox" = 1 ] && cp "$poll_com" "$dosbox_dir/c/POLL.COM"
dosbox_command=(env HOME="$dosbox_dir/home" SDL_AUDIODRIVER=dummy dosbox -c "mount c $dosbox_dir/c" -c c: -c POLL.COM)
# Who runs the starts (screen_watch switches to them): see above.
zine_home="$work/home"
mkdir -p "$zine_home"
if [ "$(id -u)" = 0 ] && [ "${BENCH_AS_ROOT:-0}" != 1 ] && id nobody > /dev/null 2>&1; then
    SCREEN_WATCH_USER="$(id -u nobody):$(id -g nobody)"
    export SCREEN_WATCH_USER
    chmod 755 "$work"
    echo "note the starts ran as the user nobody (BENCH_AS_ROOT=1: as root)"
else
    echo "note the starts ran as $(id -un)"
fi
# owned MAGAZINE_OR_HOME_DIR...: theirs, who run the starts
owned() { if [ -n "${SCREEN_WATCH_USER:-}" ]; then chown -R "$SCREEN_WATCH_USER" "$@"; fi; }
owned "$dosbox_dir" "$zine_home"

echo "note load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

# Exec to the first picture, zine and dosbox taking turns on one server.
xserver 1600x1200
export DISPLAY=$xserver_display
: > "$work/first" && : > "$work/cpu" && : > "$work/done" && : > "$work/dosbox_first"
for i in $(seq "$runs"); do
    magazine "$work/start$i" on && owned "$work/start$i"
    (cd "$work/start$i" && HOME=$zine_home ZINE_FIRST_PICTURE_STAMP=1 "$build/bin/screen_watch" 1.5 "$zine" --window \
        2> "$work/stamp" > "$work/watch") || true
    # -1 where no picture came before the watch ended (one line each run,
    # so the runs pair with dosbox's below); such a run is left out.
    awk '/^first/ { print $2 }' "$work/watch" >> "$work/first"
    awk '/first picture at/ { print $6 / 1e6 }' "$work/stamp" >> "$work/cpu"
    magazine "$work/menu$i" off && owned "$work/menu$i"
    (cd "$work/menu$i" && HOME=$zine_home "$build/bin/screen_watch" 2.5 "$zine" --window 2> /dev/null > "$work/watch") || true
    awk '/^done/ && $2 >= 0 { print $2 }' "$work/watch" >> "$work/done"
    if [ "$have_dosbox" = 1 ]; then
        "$build/bin/screen_watch" 2.5 "${dosbox_command[@]}" 2> /dev/null > "$work/watch" || true
        awk '/^first/ { print $2 }' "$work/watch" >> "$work/dosbox_first"
    fi
done
awk '$1 > 0' "$work/first" | summary first_picture ms
awk '$1 <= 0 { n++ } END { if (n) print "note " n " start(s) of zine showed no picture within the watch: left out" }' "$work/first"
summary first_picture_cpu ms < "$work/cpu"
summary menu_done ms < "$work/done"
unset SCREEN_WATCH_USER
if [ "$have_dosbox" = 1 ]; then
    awk '$1 > 0' "$work/dosbox_first" | summary dosbox_first_picture ms
    paste "$work/first" "$work/dosbox_first" | awk '$1 > 0 && $2 > 0 { print $1 / $2 }' | summary first_picture_ratio x
else
    echo "note dosbox is not installed (or POLL.COM is missing): the emulator was not measured"
fi
kill "$xserver_pid" 2> /dev/null || true

# The article's top as the headless run draws it: what the window's Ctrl+F5
# must show before and after each round.
magazine "$work/reference" on
(cd "$work/reference" && "$zine" --headless --png shots \
    --keys "wait:3000 Down Enter wait:2000 Down Down Down Enter wait:1500 snap" > /dev/null 2>&1) || true  # ends with the script
reference="$work/reference/shots/0001.png"
[ -f "$reference" ] || { echo "note the headless run drew no picture of the article: scrolling was not measured"; exit 0; }

scroll_keys() {  # Down and Up, one at a time, until $work/stop exists
    while :; do
        for key in Down Up; do
            for _ in $(seq 25); do
                [ -e "$work/stop" ] && return 0
                xdotool key "$key"
                sleep 0.1
            done
        done
    done
}
# shot DIR N: Ctrl+F5, and waits for DIR/zine-000N.png
shot() {
    xdotool key ctrl+F5
    for _ in $(seq 100); do [ -s "$1/zine-000$2.png" ] && break; sleep 0.05; done
    sleep 0.2  # written completely
}

for screen in $screens; do
    size=${screen%%:*} how=${screen##*:}
    xserver "$size"
    ours_pid=$xserver_pid ours_display=$xserver_display
    dosbox_pid="" theirs_pid=""
    if [ "$have_dosbox" = 1 ]; then
        xserver "$size"
        theirs_pid=$xserver_pid
        DISPLAY=$xserver_display "${dosbox_command[@]}" > /dev/null 2>&1 &
        dosbox_pid=$!
        pids+=("$dosbox_pid")
        sleep 3  # its start-up
    fi
    export DISPLAY=$ours_display
    name=""
    : > "$work/scroll" && : > "$work/xserver" && : > "$work/dosbox" && : > "$work/dosbox_x" && : > "$work/ratio"
    for round in $(seq "$rounds"); do
        dir="$work/round-$size-$how-$round"
        magazine "$dir" on
        (cd "$dir" && exec "$zine" --window > /dev/null 2>&1) &
        zine_pid=$!
        pids+=("$zine_pid")
        window=""
        for _ in $(seq 100); do
            window=$(xdotool search --onlyvisible --name '^MoonQuill issue #3$' 2> /dev/null | head -n 1) && [ -n "$window" ] && break
            sleep 0.1
        done
        xdotool windowfocus --sync "$window" 2> /dev/null || true
        # Full screen is a window as large as the screen without a border:
        # with no window manager on the server to make it one, the window is
        # made that size and put at the corner.
        [ "$how" = full ] && xdotool windowsize "$window" "${size%x*}" "${size#*x}" windowmove "$window" 0 0
        sleep 3
        geometry=$(xdotool getwindowgeometry "$window" 2> /dev/null | awk '/Geometry/ { print $2 }')
        name=$([ "$how" = full ] && echo "full-$geometry" || echo "$geometry")
        xdotool key Down Return
        sleep 2
        xdotool key Down Down Down Return
        sleep 1.5
        shot "$dir" 1
        rm -f "$work/stop"
        scroll_keys &
        keys_pid=$!
        sleep 2
        z0=$(run_ns "$zine_pid") x0=$(run_ns "$ours_pid")
        d0=$([ -n "$dosbox_pid" ] && run_ns "$dosbox_pid" || echo 0) y0=$([ -n "$theirs_pid" ] && run_ns "$theirs_pid" || echo 0)
        sleep "$seconds"
        z1=$(run_ns "$zine_pid") x1=$(run_ns "$ours_pid")
        d1=$([ -n "$dosbox_pid" ] && run_ns "$dosbox_pid" || echo 0) y1=$([ -n "$theirs_pid" ] && run_ns "$theirs_pid" || echo 0)
        touch "$work/stop"
        wait "$keys_pid" || true
        xdotool keyup Down Up Return Home ctrl+F5 2> /dev/null || true
        xdotool key Home
        sleep 2
        shot "$dir" 2
        xdotool key Escape
        sleep 0.5
        kill "$zine_pid" 2> /dev/null || true
        wait "$zine_pid" 2> /dev/null || true
        xdotool keyup Escape Down Up Return 2> /dev/null || true
        if ! cmp -s "$dir/zine-0001.png" "$reference" || ! cmp -s "$dir/zine-0002.png" "$reference"; then
            echo "note round $round at $name thrown away: the article was not on the screen as it $(cmp -s "$dir/zine-0001.png" "$reference" && echo ended || echo began)"
            continue
        fi
        share "$z0" "$z1" >> "$work/scroll" && echo >> "$work/scroll"
        share "$x0" "$x1" >> "$work/xserver" && echo >> "$work/xserver"
        if [ -n "$dosbox_pid" ]; then
            share "$d0" "$d1" >> "$work/dosbox" && echo >> "$work/dosbox"
            share "$y0" "$y1" >> "$work/dosbox_x" && echo >> "$work/dosbox_x"
            awk -v z="$((z1 - z0))" -v d="$((d1 - d0))" 'BEGIN { if (d > 0) printf "%.3f\n", z / d }' >> "$work/ratio"
        fi
    done
    summary "scroll_cpu@$name" "%core" < "$work/scroll"
    summary "scroll_xserver@$name" "%core" < "$work/xserver"
    if [ -n "$dosbox_pid" ]; then
        summary "dosbox_cpu@$name" "%core" < "$work/dosbox"
        summary "dosbox_xserver@$name" "%core" < "$work/dosbox_x"
        summary "scroll_ratio@$name" x < "$work/ratio"
        kill "$dosbox_pid" "$theirs_pid" 2> /dev/null || true
    fi
    kill "$ours_pid" 2> /dev/null || true
done
echo "note load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
