#!/bin/sh
# CPU time a program uses while it sits idle, as a share of one core.
#
#   idle_cpu.sh PID [SECONDS]
#
# Reads the process's user and system time from /proc before and after the
# interval (default 20 s) and prints the share. The process must already be
# idle (start-up and fades done) when this starts.
set -eu
pid=$1
seconds=${2:-20}
ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$pid/stat"; }
before=$(cpu_ticks)
sleep "$seconds"
after=$(cpu_ticks)
awk -v t="$((after - before))" -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "%.2f%% of one core (%d ticks of 1/%d s in %d s)\n", 100 * t / hz / s, t, hz, s }'
