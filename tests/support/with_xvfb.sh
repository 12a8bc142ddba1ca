#!/bin/sh
# Runs a command on an X display of its own: a fresh Xvfb on a display
# number it picks itself (-displayfd), so any number of these can run side
# by side. Keys do not repeat on it: on a busy machine a key typed by a
# test can stay down long enough for the server to repeat it.
#
#   tests/support/with_xvfb.sh "SCREEN" COMMAND [ARGS...]   (SCREEN: 1600x1200x24)
set -eu
screen=$1
shift
dir=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -ardelay 60000 3> "$dir/display" > /dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2> /dev/null; rm -rf "$dir"' EXIT INT TERM
for _ in $(seq 200); do
    [ -s "$dir/display" ] && break
    sleep 0.05
done
DISPLAY=":$(cat "$dir/display")"
export DISPLAY
status=0
"$@" || status=$?
exit "$status"
