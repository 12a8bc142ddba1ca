#!/usr/bin/env bash
# Records headless runs of a table of key scripts, for comparing behaviour
# before and after a change that must not alter it:
#
#   scripts/transcripts.sh BUILD_DIR OUT_DIR
#   diff -r before/ after/
#
# Each run starts from a fresh copy of BUILD_DIR/magazine (a run writes its
# settings file back) and leaves OUT_DIR/NAME.{jsonl,png.sha,exit,files}:
# the transcript, a hash of every picture, the exit code and a hash of
# every file the run left behind; runs with a sound card also leave
# NAME.wav.sha, a hash of the sound they played (--wav).
set -u
build=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

settle=wait:2000
# NAME PROGRAM EXTRA-SETUP KEYS
table=(
  "start|zine||$settle snap Esc"
  "foreword|zine||$settle Enter $settle Enter wait:500 snap PgDn wait:800 snap Down Down wait:1500 snap End wait:3000 snap Esc wait:10 snap Esc Esc"
  "articles|zine||$settle Down Enter $settle Down Down Down Enter wait:500 snap Up Up wait:2000 snap Esc Esc"
  "library|zine||$settle Down Down Enter $settle snap End Enter snap Esc"
  "fonts|zine||$settle End Enter $settle Enter $settle Down Down Enter $settle snap Esc Esc Esc"
  "music|zine|sound|$settle End Enter $settle Down Enter $settle Down Enter wait:500 snap Down Down Down Enter wait:500 snap Esc Esc Esc"
  "fading|zine||$settle End Enter $settle Down Down Enter $settle snap Esc Esc"
  "competition|zine||$settle Down Down Down Down Down Down Enter $settle \"a\" Enter \"b\" Enter \"c\" Enter \"d\" Enter \"e\" Enter wait:500 snap Esc Esc"
  "break|zine||$settle Down Enter $settle Ctrl-Break"
  "exhausted|zine||$settle snap"
  "cpu286|zine|cpu286|snap"
  "memory-card|zine|sound|$settle snap Esc"
  "setup-esc|setup||snap Esc"
  "setup-save|setup||snap Enter snap"
  "setup-sbpro|setup||Down Down Enter snap Down Enter snap Enter snap Enter snap Enter snap Down Down Enter snap"
  "setup-gus|setup||Up Enter snap Enter snap"
  # Every frame of the fades: at the start, into a sub-screen and back, after
  # an article, a font change and the competition, and with fading off.
  "fade-start|zine|frames|wait:1200 Esc"
  "fade-sub|zine|frames|wait:1200 Enter wait:1200 Esc wait:1200 Esc"
  "fade-article|zine|frames|wait:1200 Enter wait:1200 Enter wait:300 Esc wait:1200 Esc Esc"
  "fade-font|zine|frames|wait:1200 End Enter wait:1200 Enter wait:1200 Down Enter wait:1200 Esc Esc Esc"
  "fade-competition|zine|frames|wait:1200 End Up Enter wait:300 Enter Enter Enter Enter Enter wait:300 Esc wait:1200 Esc"
  "fade-off|zine|frames nofade|wait:300 Enter wait:300 Enter wait:300 Esc wait:300 Esc wait:300 Esc"
)

for row in "${table[@]}"; do
  IFS='|' read -r name program extra keys <<<"$row"
  rm -rf "$work/mag" "$work/png"
  cp -r "$build/magazine" "$work/mag"
  rm -f "$work/mag/SOUND.CFG"  # the build's default one; rows that want sound write their own
  args=(--headless --transcript "$work/t.jsonl" --png "$work/png" --keys "$keys")
  case "$extra" in
    sound)
      printf '\x03\x00\x20\x02\x07\x01\x22\x56' >"$work/mag/SOUND.CFG"
      args+=(--wav "$work/sound.wav")
      ;;
    cpu286) args+=(--cpu 286) ;;
  esac
  case "$extra" in *frames*) args+=(--snap-every 1) ;; esac
  case "$extra" in *nofade*) printf '\x00\x00\x00' >"$work/mag/mq-03.cfg" ;; esac
  rm -f "$work/t.jsonl"
  (cd "$work/mag" && "$build/bin/$program" "${args[@]}" >"$work/stdout" 2>"$work/stderr")
  echo $? >"$out/$name.exit"
  cp "$work/t.jsonl" "$out/$name.jsonl" 2>/dev/null || : >"$out/$name.jsonl"
  cat "$work/stdout" >"$out/$name.stdout"
  (cd "$work/png" 2>/dev/null && sha256sum ./*.png) >"$out/$name.png.sha" 2>/dev/null
  (cd "$work/mag" && sha256sum ./*) >"$out/$name.files"
  if [ -f "$work/sound.wav" ]; then
    (cd "$work" && sha256sum sound.wav) >"$out/$name.wav.sha"
    rm -f "$work/sound.wav"
  fi
done
echo "recorded ${#table[@]} runs in $out"
