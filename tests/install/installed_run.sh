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
echo "installed package: ok"
