#!/bin/sh
# The batch command against a plain sequon scan by seqkit on the same file.
#
#     bench/compare_seqkit.sh [FASTA-FILE] [BUILD-DIRECTORY] [PAIRS]
#
# First hyperfine times each command on its own; then the two run in pairs, one
# right after the other, so that both of a pair see the same load of the machine:
# the ratio of each pair, and the median of those ratios, is the comparison.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
file=${1:-$here/data/strains-100k.fa}
build=${2:-$here/../build}
pairs=${3:-20}
report=$build/src/quenmark-report
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

command -v hyperfine >/dev/null && command -v seqkit >/dev/null || {
    echo "needs hyperfine and seqkit (Debian packages)" >&2
    exit 1
}
if [ ! -f "$file" ]; then
    python3 "$here/gen_fasta.py" "$file"
fi

ours="$report '$file' --all '$out/all.txt'"
theirs="seqkit locate -P -r -p 'N[^P][ST][^P]' '$file' > '$out/seqkit.txt'"
hyperfine --warmup 2 --runs 10 --command-name "quenmark-report --all" "$ours" \
    --command-name "seqkit locate" "$theirs"

python3 - "$ours" "$theirs" "$pairs" <<'PY'
import statistics, subprocess, sys, time

ours, theirs, pairs = sys.argv[1], sys.argv[2], int(sys.argv[3])

def run(command):
    start = time.perf_counter()
    subprocess.run(command, shell=True, check=True)
    return time.perf_counter() - start

times = [(run(ours), run(theirs)) for _ in range(pairs)]
ratios = [a / b for a, b in times]
print("paired runs            %d" % pairs)
print("quenmark-report --all  median %.3f s  (min %.3f, max %.3f)"
      % (statistics.median(a for a, _ in times), min(a for a, _ in times), max(a for a, _ in times)))
print("seqkit locate          median %.3f s  (min %.3f, max %.3f)"
      % (statistics.median(b for _, b in times), min(b for _, b in times), max(b for _, b in times)))
print("ratio                  median %.2f  (min %.2f, max %.2f)"
      % (statistics.median(ratios), min(ratios), max(ratios)))
PY
