#!/usr/bin/env bash
# Soak: the magazine run headless through ROUNDS rounds, each of which walks
# every screen, opens and scrolls every article, switches every font and
# tune, sets silence and every volume, toggles fading and runs the
# competition. A snapshot closes each round. Meanwhile the process's
# resident memory is sampled. The run fails when the program does not end
# normally (a leak found by LeakSanitizer changes the exit code), when the
# DOS heap's free bytes differ between any two rounds, or when the resident
# memory grows by more than RSS_SLACK_KB from the end of the first tenth of
# the rounds (at most the hundredth) to the end.
#
#   soak.sh ZINE MAGAZINE_DIR ROUNDS [RSS_SLACK_KB]
set -euo pipefail
zine=$(realpath "$1") magazine=$(realpath "$2") rounds=$3 slack_kb=${4:-2048}
work=$(mktemp -d "${TMPDIR:-/tmp}/mq-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$magazine"/* "$work/"
printf '\x04\x00\x20\x02\x07\x01\x44\xac' > "$work/SOUND.CFG"
printf '\x00\x00\x00' > "$work/mq-03.cfg"

choose() { local i; for ((i = 1; i < $1; i++)); do printf 'Down '; done; printf 'Enter '; }
# The viewer takes a key that is already waiting when it closes: the next
# key comes a moment later, as from a person.
read_article() { choose "$1"; printf 'PgDn Down Down End Home Esc wait:50 '; }
round() {
    choose 1; for a in 1 2 3 4; do read_article $a; done; choose 5
    choose 2; for a in 1 2 3 4 5 6; do read_article $a; done; choose 7
    choose 3; for a in 1 2 3 4 5 6; do read_article $a; done; choose 7
    choose 4; read_article 1; printf 'Esc '
    choose 5; read_article 1; choose 2
    choose 6; read_article 1; read_article 2; printf 'Esc '
    choose 7
    printf '"nlhn ygtj" Enter "old trapper" Enter "unbending saddler" Enter "wobbly heron" Enter "mirth 4826" Enter Space '
    choose 8
    choose 1; for f in 1 2 3 4 5 6 7; do choose $f; done; choose 8
    choose 2; choose 4; choose 5; choose 6; choose 7; choose 1
    choose 2; choose 2
    choose 2; choose 3
    choose 3; choose 3; choose 4
    printf 'snap\n'
}
one=$(round)
for ((r = 0; r < rounds; r++)); do echo "$one"; done > "$work/keys"
echo Esc >> "$work/keys"

cd "$work"
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1}
start=$SECONDS
"$zine" --headless --keys-file keys --transcript transcript.jsonl > stdout.txt 2> stderr.txt &
pid=$!
: > rss.txt
while kill -0 $pid 2> /dev/null; do
    rss=$(awk '/^VmRSS/ { print $2 }' /proc/$pid/status 2> /dev/null || true)
    done_rounds=0
    [ -f transcript.jsonl ] && done_rounds=$(wc -l < transcript.jsonl)
    [ -n "$rss" ] && echo "$done_rounds $rss" >> rss.txt
    sleep 0.2
done
set +e
wait $pid
code=$?
set -e
seconds=$((SECONDS - start))

fail=0
if [ $code -ne 0 ]; then
    echo "soak: the magazine ended with exit code $code"
    tail -n 30 stderr.txt
    fail=1
fi
# The round snapshots; the last line is the end's, after the music was shut down.
grep -v '"exit"' transcript.jsonl | grep -o '"heap_free":[0-9]*' | cut -d: -f2 > heap.txt || true
rounds_done=$(wc -l < heap.txt)
heap_values=$(sort -u heap.txt | tr '\n' ' ')
mark=$((rounds / 10)); [ $mark -gt 100 ] && mark=100; [ $mark -lt 1 ] && mark=1
rss_mark=$(awk -v m=$mark '$1 >= m { print $2; exit }' rss.txt)
rss_peak=$(awk 'BEGIN { p = 0 } $2 > p { p = $2 } END { print p }' rss.txt)
rss_end=$(tail -n 1 rss.txt | cut -d' ' -f2)
echo "soak: $rounds_done rounds in $seconds s; DOS heap free bytes over all rounds: $heap_values"
echo "soak: resident memory ${rss_mark:-?} KiB after round $mark, ${rss_end:-?} KiB at the end, peak ${rss_peak} KiB"
if [ "$rounds_done" -ne "$rounds" ]; then echo "soak: only $rounds_done of $rounds rounds"; fail=1; fi
if [ "$(sort -u heap.txt | wc -l)" -ne 1 ]; then echo "soak: the DOS heap did not stay flat"; fail=1; fi
if [ -n "${rss_mark:-}" ] && [ -n "${rss_end:-}" ] && [ $((rss_end - rss_mark)) -gt "$slack_kb" ]; then
    echo "soak: resident memory grew by $((rss_end - rss_mark)) KiB (allowed $slack_kb)"
    fail=1
fi
[ $fail -eq 0 ] && echo "soak: passed"
exit $fail
