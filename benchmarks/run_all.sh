#!/usr/bin/env bash
# Every benchmark of the project and the whole-process figures, printed as
# one table with each figure beside its aim:
#   scan-out, article load and render, music mixing per card type and the
#   DOS heap under each tune (Google Benchmark binaries of BUILD_DIR);
#   the CPU of a headless start (20 runs); exec to the first picture in a
#   window and the CPU of scrolling an article there at five window sizes,
#   each beside the DOS emulator's figure from the same runs, the starts
#   as an ordinary user (window_figures.sh, under Xvfb; "not measured"
#   without dosbox); CPU of the window (under Xvfb) and the terminal (in tmux)
#   idling on the main menu for SECONDS, and of the window with music
#   playing (SDL's dummy audio device consumes the sound in real time), the
#   latter also as a multiple of the mixing cost measured in the same run;
#   the time from SIGTERM to the end of zine in each frontend, waiting for
#   a key and loading a huge tune (10 runs each, the slowest beside 50 ms);
#   the wall time of the test suite (ctest on every core, three runs);
#   the browser build's download size, first picture and idle CPU
#   (benchmarks/web_bench.py, where build-web/www exists).
# Figures measured several times show the median, with min and max beside.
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
# row FIGURE VALUE UNIT AIM_OP AIM [NOTE] [RANGE]: one line of the table;
# AIM_OP is <= or <; RANGE is "min-max" of a figure measured several times.
row() {
    local verdict
    if [ "$2" = "-" ]; then verdict="skipped${6:+ ($6)}"
    elif [ "$2" = error ]; then verdict="FAILED (the benchmark reported an error)"; failed=1
    elif [ "$5" = - ]; then verdict="(no aim)"
    elif awk -v v="$2" -v a="$5" -v op="$4" 'BEGIN { exit !(op == "<" ? v < a : v <= a) }'; then verdict=ok
    else verdict=MISSED; failed=1; fi
    rows+=("$(printf '%-52s %9s %-6s %2s %-6s %-7s %s' "$1" "$2" "$3" "$4" "$5" "$verdict" "${7:+(min-max ${7})}")")
}

# info FIGURE VALUE UNIT [RANGE]: a figure shown beside others, with no aim of its own.
info() {
    rows+=("$(printf '%-52s %9s %-6s %2s %-6s %-7s %s' "$1" "$2" "$3" "" "" "-" "${4:+(min-max ${4})}")")
}

# Google Benchmark: "name,iterations,real_time,cpu_time,time_unit,...,counters"
bench() {  # bench BINARY -> name cpu_time unit [last counter]
    "$build/bin/$1" --benchmark_format=csv 2> /dev/null |
        awk -F, 'NR > 1 { gsub(/"/, "", $1); if ($4 == "") print $1, "error", "-", "error"; else print $1, $4, $5, $NF }'
}
# A figure from a benchmark's time (or "error"), scaled by FACTOR.
scaled() { [ "$1" = error ] && echo error || awk -v t="$1" -v f="$2" -v p="$3" 'BEGIN { printf "%.*f", p, t * f }'; }

declare -A scale_us
while read -r name cpu unit _; do
    [ "$name" = BM_ScanOutFrame ] && row "scan-out of one frame" "$(scaled "$cpu" 0.001 3)" ms "<=" 0.15
    case $name in BM_ScaleChangedPicture/*) scale_us[${name#BM_ScaleChangedPicture/}]=$cpu ;; esac
done < <(bench frontend_bench)
for size in 1440/1080 1296/1200 1296/972 1920/1080 2560/1440 3840/2160; do
    info "window scaler, a changed picture, ${size/\//x}" "$(scaled "${scale_us[$size]:-error}" 0.001 3)" ms
done
if [ -n "${scale_us[1296/1200]:-}" ] && [ -n "${scale_us[1440/1080]:-}" ]; then
    row "  1296x1200 over 1440x1080 (same area, no whole multiple)" \
        "$(awk -v a="${scale_us[1296/1200]}" -v b="${scale_us[1440/1080]}" 'BEGIN { printf "%.2f", a / b }')" x "<=" 1.3
fi
while read -r name cpu unit _; do
    row "article load and render (longest article)" "$(scaled "$cpu" 0.001 3)" ms "<=" 1
done < <(bench reader_benchmarks)
mixing_ms=""
while read -r name cpu unit _; do
    row "mixing 1 s of 44.1 kHz: ${name#one_second_of_music/}" "$(scaled "$cpu" 1 2)" ms "<" 10
    # The tune the idle run below plays, on the card it configures.
    [ "$name" = one_second_of_music/sound_blaster_16_44k ] && [ "$cpu" != error ] && mixing_ms=$cpu
done < <(bench music_bench)
while read -r name cpu unit kib; do
    tune=${name#load_and_release/}
    row "DOS heap held by tune: $tune" "$(scaled "$kib" 1 1)" KiB "<=" 448
    row "tune load and release: $tune" "$(scaled "$cpu" 1 3)" ms "<=" 5
done < <(bench dos_heap_bench)

# A headless start: the CPU (all threads, perf's task-clock or else
# /usr/bin/time's 10 ms steps) of `zine --headless --keys ''`, 20 runs.
mkdir -p "$work/startup"
cp "$build"/magazine/* "$work/startup/"
rm -f "$work/startup/SOUND.CFG"  # the build's default: start-up is measured without music
cpu_ms() {
    if perf stat -x, -e task-clock true > /dev/null 2>&1; then
        perf stat -x, -e task-clock "$@" 2>&1 > /dev/null | awk -F, '/task-clock/ { print $1 }'
    else
        /usr/bin/time -f '%U %S' "$@" 2>&1 > /dev/null | tail -n 1 | awk '{ print ($1 + $2) * 1000 }'
    fi
}
spread() {  # spread < numbers: "median min-max"
    sort -n | awk '{ a[NR] = $1 } END { if (NR) printf "%.2f %.2f-%.2f\n", a[int((NR + 1) / 2)], a[1], a[NR] }'
}
read -r median range < <(for _ in $(seq 20); do (cd "$work/startup" && cpu_ms "$build/bin/zine" --headless --keys '') || true; done | spread)
row "headless start, CPU (zine --headless --keys '')" "$median" ms "<=" 15 "" "$range"

# The window under Xvfb beside the DOS emulator (dosbox polling the
# keyboard), measured in the same runs: exec to the first picture, the
# finished main menu, and scrolling at five window sizes (ratios are those
# of each run's pair, min-max over the runs).
declare -A window_figure
window_sizes=() window_notes=()
while read -r name rest; do
    if [ "$name" = note ]; then window_notes+=("$rest"); continue; fi
    read -r low median high _ <<< "$rest"
    window_figure[$name]="$median $low-$high"
    case $name in scroll_cpu@*) window_sizes+=("${name#scroll_cpu@}") ;; esac
done < <(benchmarks_dir=$(dirname "$0") && "$benchmarks_dir/frontend/window_figures.sh" "$build" 10 10 3)
# figure NAME: "median range" of a window figure, or "- -"
figure() { echo "${window_figure[$1]:--  -}"; }
if [ -n "${window_figure[first_picture]:-}" ]; then
    read -r median range <<< "$(figure first_picture)"
    row "exec to the first picture in the window" "$median" ms "<=" 150 "" "$range"
    read -r median range <<< "$(figure first_picture_cpu)"
    row "  CPU spent until then" "$median" ms "<=" 150 "" "$range"
    if [ -n "${window_figure[dosbox_first_picture]:-}" ]; then
        read -r median range <<< "$(figure dosbox_first_picture)"
        info "  the emulator's first picture (dosbox, its prompt)" "$median" ms "$range"
        read -r median range <<< "$(figure first_picture_ratio)"
        row "  ours over the emulator's, run by run" "$median" x "<=" 0.8 "" "$range"
    else
        row "  ours over the emulator's" - x "<=" 0.8 "dosbox not installed: not measured"
    fi
    read -r median range <<< "$(figure menu_done)"
    row "exec to the finished main menu, fading off" "$median" ms "<=" 300 "" "$range"
    for size in "${window_sizes[@]}"; do
        read -r median range <<< "$(figure "scroll_cpu@$size")"
        info "scrolling an article, window $size" "$median" "% core" "$range"
        read -r median range <<< "$(figure "scroll_xserver@$size")"
        info "  its X server meanwhile" "$median" "% core" "$range"
        if [ -n "${window_figure[dosbox_cpu@$size]:-}" ]; then
            read -r median range <<< "$(figure "dosbox_cpu@$size")"
            info "  the emulator polling, same seconds" "$median" "% core" "$range"
            read -r median range <<< "$(figure "dosbox_xserver@$size")"
            info "  the emulator's X server" "$median" "% core" "$range"
            read -r median range <<< "$(figure "scroll_ratio@$size")"
            row "  ours over the emulator's, round by round" "$median" x "<=" 0.5 "" "$range"
        else
            row "  ours over the emulator's" - x "<=" 0.5 "dosbox not installed: not measured"
        fi
    done
    [ ${#window_sizes[@]} -gt 0 ] || row "scrolling an article in the window" - "% core" "<=" 0 "no round measured the article"
else
    row "exec to the first picture in the window" - ms "<=" 150 "no Xvfb or xdotool"
    row "scrolling an article in the window" - "% core" "<=" 0 "no Xvfb or xdotool"
fi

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
    Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp -noreset > /dev/null 2>&1 &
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
    row "window idle on the main menu (${seconds} s)" "$(share window)" "% core" "<=" 0.2
    music_share=$(share window_music)
    row "window idle with music (${seconds} s)" "$music_share" "% core" "<=" 3
    if [ -n "$mixing_ms" ]; then
        # Mixing costs mixing_ms of CPU a second, mixing_ms / 10 % of a core.
        row "  as a multiple of the mixing itself ($(printf '%.2f' "$(awk -v m="$mixing_ms" 'BEGIN { print m / 10 }')") %)" \
            "$(awk -v i="$music_share" -v m="$mixing_ms" 'BEGIN { printf "%.1f", i / (m / 10) }')" x "<=" 3
    fi
else
    row "window idle on the main menu" - "% core" "<=" 2 "no Xvfb"
    row "window idle with music" - "% core" "<=" 3 "no Xvfb"
fi
if [ -n "${idle_pid[terminal]:-}" ]; then
    row "terminal idle on the main menu (${seconds} s)" "$(share terminal)" "% core" "<=" 2
else
    row "terminal idle on the main menu" - "% core" "<=" 2 "no tmux"
fi

# Stop latency: SIGTERM to the end of zine in each frontend, waiting for a
# key on the main menu and loading a huge first tune (256 MiB of nothing),
# 10 runs each (benchmarks/frontend/stop_latency.cpp); the aim holds for
# every run, so the figure is the slowest.
for frontend in headless terminal window; do
    for state in key tune; do
        what="stop after SIGTERM, $frontend, $([ "$state" = key ] && echo "waiting for a key" || echo "loading a huge tune")"
        if [ "$frontend" = window ] && ! command -v Xvfb > /dev/null; then
            row "$what" - ms "<=" 50 "no Xvfb"
            continue
        fi
        wrap=()
        [ "$frontend" = window ] && wrap=("$(dirname "$0")/../tests/support/with_xvfb.sh" 1280x1024x24)
        read -r _ _ runs low median high _ < <("${wrap[@]}" "$build/bin/stop_latency" "$build/bin/zine" \
            "$build/magazine" "$frontend" "$state" 10 0.25 2> /dev/null | tail -n 1 || echo "- - 0 error")
        if [ "${runs:-0}" = 0 ] || [ "$low" = error ]; then
            row "$what" error ms "<=" 50
        else
            row "$what (slowest of $runs; median $median)" "$high" ms "<=" 50 "" "$low-$high"
        fi
    done
done

# The test suite: wall time of ctest in BUILD_DIR on every core, three runs
# (only where the tests are built: make test turns them on).
if [ -f "$build/CTestTestfile.cmake" ] && grep -q '^ZINE_TESTS:BOOL=ON' "$build/CMakeCache.txt"; then
    read -r median range < <(for _ in 1 2 3; do
        start=$(date +%s%N)
        ctest --test-dir "$build" -j "$(nproc)" > /dev/null 2>&1 || echo "ctest failed" >&2
        echo $((($(date +%s%N) - start) / 1000000)) | awk '{ printf "%.1f\n", $1 / 1000 }'
    done | spread)
    row "test suite, ctest -j $(nproc)" "$median" s "<=" 15 "" "$range"
else
    row "test suite, ctest" - s "<=" 15 "tests not built (make test)"
fi

# The browser build (make web): its download, first picture and idle CPU in
# headless Chromium. WEB_WWW names its page folder (build-web/www beside
# BUILD_DIR by default).
www=${WEB_WWW:-$(dirname "$build")/build-web/www}
if [ -f "$www/zine.wasm" ] && command -v chromium > /dev/null; then
    while IFS=$'\t' read -r figure value unit op aim; do
        row "$figure" "$value" "$unit" "$op" "$aim"
    done < <("$(dirname "$0")/web_bench.py" "$www" "$seconds" || echo "browser figures	-	-	<=	0")
else
    row "browser figures" - - "<=" 0 "no browser build (make web)"
fi

printf '%-52s %9s %-6s %-9s %s\n' figure measured unit aim verdict
printf '%s\n' "${rows[@]}"
for note in "${window_notes[@]}"; do echo "window figures: $note"; done
exit $failed
