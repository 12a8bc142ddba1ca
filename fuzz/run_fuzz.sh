#!/usr/bin/env bash
# Runs one fuzz target on its seeds, its kept regression inputs and what
# earlier runs found, then on new inputs for as long as the libFuzzer options
# after the fourth argument allow. A crash or a broken invariant fails the
# run and leaves the input in WORK/findings.
#
#   run_fuzz.sh BINARY TARGET WORK MAGAZINE_DIR [CORPUS_DIR] -- [libFuzzer options...]
#   (CORPUS_DIR: shared ANSI and module files; skipped when absent)
set -euo pipefail
mkdir -p "$3"
binary=$(realpath "$1") target=$2 work=$(realpath "$3") magazine=$(realpath "$4")
shift 4
corpus_dir=$(cd "$(dirname "$0")/../.." && pwd)/shared/corpus
if [ $# -gt 0 ] && [ "$1" != "--" ] && [ "${1#-}" = "$1" ]; then corpus_dir=$1; shift; fi
[ "${1:-}" = "--" ] && shift
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)

seeds=$work/seeds/$target
found=$work/corpus/$target
findings=$work/findings
rm -rf "$seeds"
mkdir -p "$seeds" "$found" "$findings"

# An article reference in front of a library: line count (16-bit LE),
# marker length, marker bytes.
reference() {
    local count=$1 marker=$2
    printf "\\x$(printf %02x $((count & 255)))\\x$(printf %02x $((count >> 8 & 255)))"
    printf "\\x$(printf %02x ${#marker})"
    printf '%s' "$marker"
}

case $target in
module_loader)
    "$(dirname "$binary")/fuzz_module_seeds" "$seeds"
    for f in "$magazine"/mq-03.00[135] "$corpus_dir"/dsm/*.dsm; do [ -f "$f" ] && cp "$f" "$seeds/"; done
    ;;
article)
    # Each shipped article alone behind its marker line: the whole library
    # is far longer than a fuzzer's inputs should be.
    library=$magazine/mq-03.004
    if [ -f "$library" ]; then
        n=0
        while read -r marker count _; do
            case $marker in ''|\#*) continue ;; esac
            marker=$(printf '%s' "$marker" | sed 's/■/\xfe/g')
            { LC_ALL=C reference "$count" "$marker"
              LC_ALL=C perl -0777 -ne 'BEGIN { $m = shift } print $1 if /(^\Q$m\E\r\n.*?)(?=^\xfe[^\r]*\xfe\r\n|\z)/ms' "$marker" "$library"
            } > "$seeds/article-$n"
            n=$((n + 1))
        done < "$repo/issue/articles/library.list"
        { LC_ALL=C reference 22 $'\xfeABSENT\xfe'; head -c 4000 "$library"; } > "$seeds/absent"
    fi
    for f in "$corpus_dir"/ansi/*.ANS "$corpus_dir"/ansi/*.ans; do
        [ -f "$f" ] || continue
        { LC_ALL=C reference 204 $'\xfeART\xfe'; printf '\xfeART\xfe\r\n'; cat "$f"; } > "$seeds/$(basename "$f")"
    done
    ;;
settings)
    cp "$magazine/mq-03.cfg" "$seeds/" 2>/dev/null || true
    printf '\x00\x01\x06' > "$seeds/three"
    printf '\xff\x02\x06\xab\xcd' > "$seeds/five"
    printf '\x07' > "$seeds/one"
    ;;
sound_config)
    printf '\x04\x00\x20\x02\x07\x01\x44\xac' > "$seeds/sb16"
    printf '\x05\x00\x40\x02\x0b\x03\x22\x56' > "$seeds/gus"
    printf '\x01\x00\x20\x02\x07\x01\x22\x56' > "$seeds/sb"
    ;;
font_bank)
    cp "$magazine/mq-03.002" "$seeds/" 2>/dev/null || true
    ;;
terminal_keys)
    printf '\x00\x1b[A\x1b[1;5C\x1b[15~\x1bOP\x1b[[A\xc3\xa9q\x1b' > "$seeds/keys"
    printf '\x03\x1b[200~pasted\x1b[201~\x1b[?1;2c\x1b[I' > "$seeds/answers"
    ;;
*)
    echo "unknown fuzz target $target" >&2
    exit 2
    ;;
esac

# Inputs no longer than a reader meets in practice keep runs fast; the
# seeds longer than this are cut.
case $target in
module_loader|article) max_len=8192 ;;
font_bank) max_len=24576 ;;
terminal_keys) max_len=1024 ;;
*) max_len=64 ;;
esac

dirs=("$found")
[ -d "$here/regressions/$target" ] && dirs+=("$here/regressions/$target")
dirs+=("$seeds")
# Parallel jobs write their logs (fuzz-N.log) into the current directory.
mkdir -p "$work/logs/$target"
cd "$work/logs/$target"
exec "$binary" -artifact_prefix="$findings/$target-" -print_final_stats=1 -max_len=$max_len "$@" "${dirs[@]}"
