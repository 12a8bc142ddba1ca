#!/usr/bin/env bash
# installed_run.sh DEB: the package unpacked into a scratch root holds the
# programs (in games/), the issue's files, the man pages and the desktop
# entry; moonquill-setup and moonquill, run from an empty folder with a
# scratch HOME, keep what they write in the reader's own folder (made for
# the reader alone) and leave the installed files as they were, also when
# run in the installed folder itself or given it with --dir; with HOME
# unset, --dir to a folder of one's own runs with the installed files
# behind it.
set -euo pipefail
deb=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"
share="$usr/share/games/moonquill"
for f in games/moonquill games/moonquill-setup share/games/moonquill/mq-03.004 share/games/moonquill/mq-03.cfg \
         share/games/moonquill/SOUND.CFG share/man/man6/moonquill.6.gz share/man/man6/moonquill-setup.6.gz \
         share/doc/moonquill/copyright share/doc/moonquill/changelog.gz \
         share/applications/moonquill.desktop share/icons/hicolor/scalable/apps/moonquill.svg; do
  [ -e "$usr/$f" ] || fail "the package has no $f"
done
shared_before=$(cd "$share" && sha256sum *)

mkdir -p "$work/home" "$work/elsewhere"
run_in() {  # run_in FOLDER PROGRAM ARGS...: headless, with the scratch HOME
  local keep=()  # the sanitizer build's settings pass through
  for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do [ -n "${!v:-}" ] && keep+=("$v=${!v}"); done
  (cd "$1" && env -i PATH=/usr/bin:/bin HOME="$work/home" "${keep[@]}" "$usr/games/$2" --headless "${@:3}")
}
run() { run_in "$work/elsewhere" "$@"; }
mine="$work/home/.local/share/moonquill/issue3"
count() { od -An -tu1 -N1 "$1/mq-03.cfg" | tr -d ' '; }

run moonquill-setup --keys 'Down Down Enter Down Down Down Down Enter Up Enter' > "$work/setup.out" \
  || fail "moonquill-setup exited with $?"
grep -q "Setup file saved." "$work/setup.out" || fail "setup said: $(cat "$work/setup.out")"
[ "$(od -An -tx1 "$mine/SOUND.CFG" | tr -d ' ')" != "$(od -An -tx1 "$share/SOUND.CFG" | tr -d ' ')" ] \
  || fail "SOUND.CFG in $mine is the installed one"
for d in "$work/home/.local/share/moonquill" "$mine"; do
  [ "$(stat -c %a "$d")" = 700 ] || fail "$d was made $(stat -c %a "$d"), not for the reader alone"
done

run moonquill --keys 'wait:3000 snap Esc' --transcript "$work/t.jsonl" > "$work/zine.out" 2> "$work/zine.err" \
  || fail "moonquill exited with $?: $(cat "$work/zine.err")"
grep -q '"exit":0' "$work/t.jsonl" || fail "no normal end in the transcript"
[ "$(count "$mine")" = 1 ] || fail "the run was not counted in $mine/mq-03.cfg"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the programs wrote into the folder they were started from"

# A second run counts on from the reader's own settings file, and so do
# runs started in the installed folder or given it with --dir.
run moonquill --keys 'wait:1000 Esc' > /dev/null 2>&1 || fail "the second run exited with $?"
[ "$(count "$mine")" = 2 ] || fail "the second run was not counted"
run_in "$share" moonquill --keys 'wait:1000 Esc' > /dev/null 2>&1 || fail "the run in $share exited with $?"
run moonquill --dir "$share" --keys 'wait:1000 Esc' > /dev/null 2>&1 || fail "--dir $share exited with $?"
[ "$(count "$mine")" = 4 ] || fail "the runs in the installed folder were not counted in $mine"
[ "$(cd "$share" && sha256sum *)" = "$shared_before" ] || fail "the installed files changed"

# No HOME: --dir names the reader's folder, the installed files behind it.
mkdir "$work/own"
(cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin "$usr/games/moonquill" --headless --dir "$work/own" \
  --keys 'wait:1000 Esc' > /dev/null 2> "$work/nohome.err") || fail "--dir without HOME exited with $?: $(cat "$work/nohome.err")"
[ "$(count "$work/own")" = 1 ] || fail "the run without HOME was not counted in its --dir folder"
[ "$(cd "$share" && sha256sum *)" = "$shared_before" ] || fail "the installed files changed"

# What a reader's folder may hold that another put there is never written
# through. A link at the settings file: the run ends with the runtime error
# of a file that may not be written, the linked file keeps its bytes.
printf 'pre' > "$work/victim"
mv "$mine/mq-03.cfg" "$work/mq-03.cfg.kept"
ln -s "$work/victim" "$mine/mq-03.cfg"
status=0
run moonquill --keys 'wait:1000 Esc' > "$work/link.out" 2> "$work/link.err" || status=$?
[ "$status" = 5 ] || fail "a linked settings file ended with $status: $(cat "$work/link.err")"
grep -q "Runtime error 005" "$work/link.out" || fail "no runtime error for a linked settings file: $(cat "$work/link.out")"
[ "$(cat "$work/victim")" = pre ] || fail "the run count went through the link"
rm "$mine/mq-03.cfg"
mv "$work/mq-03.cfg.kept" "$mine/mq-03.cfg"

# The reader's folder, or the moonquill folder above it, as a link to
# another folder: both programs refuse it (exit 66) and write nothing there.
mkdir -p "$work/other"
for step in "$work/home/.local/share/moonquill/issue3" "$work/home/.local/share/moonquill"; do
  mv "$step" "$step.kept"
  ln -s "$work/other" "$step"
  for program in moonquill moonquill-setup; do
    status=0
    run "$program" --keys 'wait:1000 Esc' > /dev/null 2> "$work/folder.err" || status=$?
    [ "$status" = 66 ] || fail "$program in a linked folder ended with $status"
    grep -q "is a symbolic link" "$work/folder.err" || fail "$program did not say why: $(cat "$work/folder.err")"
  done
  [ -z "$(ls -A "$work/other")" ] || fail "the programs wrote into the folder $step links to"
  rm "$step"
  mv "$step.kept" "$step"
done

# A folder another user made (only root can make one here): refused too.
if [ "$(id -u)" = 0 ]; then
  chown nobody "$mine"
  status=0
  run moonquill --keys 'wait:1000 Esc' > /dev/null 2> "$work/folder.err" || status=$?
  [ "$status" = 66 ] || fail "a folder of another user's ended with $status"
  grep -q "belongs to another user" "$work/folder.err" || fail "no reason given: $(cat "$work/folder.err")"
  chown root "$mine"
fi
echo "installed package: ok"
