#!/bin/sh
# Times the batch command numbering sites on a reference: every strain aligned
# pairwise to the reference (each distinct sequence once, on every core).
#
#     bench/reference_mode.sh FILE BUILD-DIRECTORY [ROUNDS] [REFERENCE [START]]
#
# Without REFERENCE the first record of FILE, written to a file of its own, is the
# reference (so it is not counted as a strain). Prints each round's wall time and
# peak memory, then "reference mode  median S s  peak M MiB".
set -u
[ $# -ge 2 ] || { echo "usage: $0 FILE BUILD-DIRECTORY [ROUNDS] [REFERENCE [START]]" >&2; exit 2; }
file=$1
report=$2/src/quenmark-report
rounds=${3:-3}
reference=${4:-}
start=${5:-1}
scratch=$(mktemp -d) || exit 1
trap 'rm -rf "$scratch"' EXIT
if [ -z "$reference" ]; then
    reference=$scratch/reference.fa
    awk '/^>/ { n++ } n == 1' "$file" >"$reference"
fi
echo "$(grep -c '^>' "$file") strains, reference $(head -n 1 "$reference" | cut -c 1-60)"
for round in $(seq "$rounds"); do
    /usr/bin/time -f '%e %M' -o "$scratch/time" "$report" "$file" --reference "$reference" \
        --numbering-start "$start" --sites "$scratch/sites.tsv" --summary "$scratch/summary.txt" || exit 1
    read -r seconds kib <"$scratch/time"
    echo "round $round: $seconds s, peak $((kib / 1024)) MiB"
    echo "$seconds $((kib / 1024))" >>"$scratch/rounds"
done
sort -n "$scratch/rounds" | awk '{ s[NR] = $1; if ($2 > peak) peak = $2 }
    END { printf "reference mode  median %.2f s  peak %d MiB\n", s[int((NR + 1) / 2)], peak }'
