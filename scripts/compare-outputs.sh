#!/usr/bin/env bash
# Runs two builds of the batch command on the same FASTA files and compares every
# output byte for byte: --hits, --detail, --summary and --all, and the exit code.
# For reshaping the analysis without changing what it writes.
#
#     scripts/compare-outputs.sh OLD-REPORT NEW-REPORT FILE...
#
# Prints one line per difference and exits 1 when there is any.
set -uo pipefail
[ $# -ge 3 ] || { echo "usage: $0 OLD-REPORT NEW-REPORT FILE..." >&2; exit 2; }
old=$1
new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
differences=0
for file in "$@"; do
    for side in old new; do
        mkdir -p "$work/$side"
        report=$old
        [ "$side" = new ] && report=$new
        "$report" "$file" --hits "$work/$side/hits" --detail "$work/$side/detail" \
            --summary "$work/$side/summary" --all "$work/$side/all" >/dev/null 2>"$work/$side/err"
        echo $? >"$work/$side/exit"
    done
    for output in exit hits detail summary all; do
        if [ -e "$work/old/$output" ] || [ -e "$work/new/$output" ]; then
            if ! cmp -s "$work/old/$output" "$work/new/$output"; then
                echo "$file: $output differs"
                differences=1
            fi
        fi
    done
    rm -rf "$work/old" "$work/new"
done
[ $differences = 0 ] && echo "$# files: every output the same"
exit $differences
