#!/bin/sh
# Runs a command on an X display of its own: a fresh Xvfb on a display
# number it picks itself (-displayfd), so any number of these can run side
# by side. Keys do not repeat on it: on a busy machine a key typed by a
# test can stay down long enough for the server to repeat it. It never
# resets: by default an X server starts over whenever its last client
# leaves, and a program connecting meanwhile (after a probe of the test's
# own) is turned away. The command
# starts once the server takes clients; when the command fails, what the
# server said and whether it still runs follow its output.
#
#   tests/support/with_xvfb.sh "SCREEN" COMMAND [ARGS...]   (SCREEN: 1600x1200x24)
#
# XVFB_ARGS, where set, are more arguments for the server (for instance
# "-extension MIT-SHM" for a server without shared memory).
set -eu
screen=$1
shift
dir=$(mktemp -d)
# shellcheck disable=SC2086 # XVFB_ARGS are words
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset -ardelay 60000 ${XVFB_ARGS:-} 3> "$dir/display" > "$dir/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null; rm -rf "$dir"' EXIT INT TERM
# A busy machine can take its time to start a server.
for _ in $(seq 600); do
    [ -s "$dir/display" ] && break
    kill -0 "$xvfb" 2> /dev/null || break
    sleep 0.05
done
DISPLAY=":$(cat "$dir/display")"
# What the server says goes here; a test that fails shows it (live_support.h).
XVFB_LOG="$dir/xvfb.log"
export DISPLAY XVFB_LOG
if command -v xdotool > /dev/null; then
    for _ in $(seq 300); do
        xdotool getdisplaygeometry > /dev/null 2>&1 && break
        sleep 0.1
    done
fi
status=0
"$@" || status=$?
if [ "$status" != 0 ]; then
    echo "with_xvfb: the command ended with $status on DISPLAY=$DISPLAY; Xvfb $(kill -0 "$xvfb" 2> /dev/null && echo 'still runs' || echo 'is gone'); it said:"
    cat "$dir/xvfb.log"
fi
exit "$status"
