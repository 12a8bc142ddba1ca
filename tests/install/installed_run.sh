#!/usr/bin/env bash
# installed_run.sh BUILD_DIR PACKAGE_SCRIPT: the package unpacked into a
# scratch root holds the programs, the issue's files, the man pages and the
# desktop entry; moonquill-setup and moonquill, run from an empty folder
# with a scratch HOME, keep what they write in the reader's own folder and
# leave the installed files as they were.
set -euo pipefail
build=$1 package=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

deb=$("$package" "$build" "$work/deb" none)  # xz would take most of the test's time
dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"
for f in bin/moonquill bin/moonquill-setup share/moonquill/mq-03.004 share/moonquill/mq-03.cfg \
         share/moonquill/SOUND.CFG share/man/man6/moonquill.6.gz share/man/man6/moonquill-setup.6.gz \
         share/applications/moonquill.desktop share/icons/hicolor/scalable/apps/moonquill.svg; do
  [ -e "$usr/$f" ] || fail "the package has no $f"
done
shared_before=$(cd "$usr/share/moonquill" && sha256sum *)

mkdir -p "$work/home" "$work/elsewhere"
run() {  # run PROGRAM ARGS...: headless, from an empty folder, with the scratch HOME
  local keep=()  # the sanitizer build's settings pass through
  for v in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do [ -n "${!v:-}" ] && keep+=("$v=${!v}"); done
  (cd "$work/elsewhere" && env -i PATH=/usr/bin:/bin HOME="$work/home" "${keep[@]}" "$usr/bin/$1" --headless "${@:2}")
}
mine="$work/home/.local/share/moonquill/issue3"

run moonquill-setup --keys 'Down Down Enter Down Down Down Down Enter Up Enter' > "$work/setup.out" \
  || fail "moonquill-setup exited with $?"
grep -q "Setup file saved." "$work/setup.out" || fail "setup said: $(cat "$work/setup.out")"
[ "$(od -An -tx1 "$mine/SOUND.CFG" | tr -d ' ')" != "$(od -An -tx1 "$usr/share/moonquill/SOUND.CFG" | tr -d ' ')" ] \
  || fail "SOUND.CFG in $mine is the installed one"

run moonquill --keys 'wait:3000 snap Esc' --transcript "$work/t.jsonl" > "$work/zine.out" 2> "$work/zine.err" \
  || fail "moonquill exited with $?: $(cat "$work/zine.err")"
grep -q '"exit":0' "$work/t.jsonl" || fail "no normal end in the transcript"
[ "$(od -An -tu1 -N1 "$mine/mq-03.cfg" | tr -d ' ')" = 1 ] || fail "the run was not counted in $mine/mq-03.cfg"
[ -z "$(ls -A "$work/elsewhere")" ] || fail "the programs wrote into the folder they were started from"
[ "$(cd "$usr/share/moonquill" && sha256sum *)" = "$shared_before" ] || fail "the installed files changed"

# A second run counts on from the reader's own settings file.
run moonquill --keys 'wait:1000 Esc' > /dev/null 2>&1 || fail "the second run exited with $?"
[ "$(od -An -tu1 -N1 "$mine/mq-03.cfg" | tr -d ' ')" = 2 ] || fail "the second run was not counted"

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
