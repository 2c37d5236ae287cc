#!/bin/sh
# The cost of the peptides for mass spectrometry: the batch command's plain run
# (--all) against the same file with --peptides and two missed cleavages, and
# with the enzyme comparison.
#
#     bench/peptides.sh [FASTA-FILE] [BUILD-DIRECTORY] [ROUNDS] [ENZYME]
#
# Each round runs the commands one right after the other, in an order that turns
# from round to round, so that all of a round see the same load of the machine.
# Printed: the median seconds and peak memory of each, and the median of each
# round's ratio to the plain run. One round before the counted ones fills the
# page cache.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
file=${1:-/tmp/qm-bench/strains-100k.fa}
build=${2:-$here/../build}
rounds=${3:-10}
enzyme=${4:-trypsin}
report=$build/src/quenmark-report

[ -x "$report" ] || { echo "no $report: build the target quenmark-report" >&2; exit 1; }
if [ ! -f "$file" ]; then
    mkdir -p "$(dirname "$file")"
    python3 "$here/gen_fasta.py" "$file"
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

python3 - "$report" "$file" "$out" "$rounds" "$enzyme" <<'PY'
import os, resource, statistics, subprocess, sys, time

report, path, out, rounds, enzyme = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
commands = {
    "plain (--all)": ["--all", os.path.join(out, "all.txt")],
    "--peptides --missed 2": ["--peptides", os.path.join(out, "peptides.tsv"), "--missed", "2",
                              "--enzyme", enzyme],
    "--enzyme-comparison": ["--enzyme-comparison", os.path.join(out, "enzymes.tsv")],
}
names = list(commands)

def run(name):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    start = time.perf_counter()
    done = subprocess.run([report, path] + commands[name], stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    if done.returncode != 0:
        sys.stderr.write("%s failed: %s\n" % (name, done.stderr.decode()))
        sys.exit(1)
    return seconds

for name in names:
    run(name)
times = {name: [] for name in names}
ratios = {name: [] for name in names}
for r in range(rounds):
    order = names[r % len(names):] + names[:r % len(names)]
    this = {name: run(name) for name in order}
    for name in names:
        times[name].append(this[name])
        ratios[name].append(this[name] / this[names[0]])
for name in names:
    peak = subprocess.run(["/usr/bin/time", "-f", "%M", report, path] + commands[name],
                          stderr=subprocess.PIPE).stderr.decode().strip().splitlines()[-1]
    print("%-24s median %.3f s  peak %d MiB  ratio to plain %.2f (%.2f-%.2f)" % (
        name, statistics.median(times[name]), int(peak) // 1024, statistics.median(ratios[name]),
        min(ratios[name]), max(ratios[name])))
rows = sum(1 for _ in open(os.path.join(out, "peptides.tsv"))) - 1
print("peptide rows             %d" % rows)
PY
