#!/bin/sh
# The batch command on a FASTA file and on a gzip copy of it (gzip -6, as gzip
# makes it by default), and on the copy read from standard input.
#
#     bench/gzip_input.sh [FASTA-FILE] [BUILD-DIRECTORY] [ROUNDS]
#
# Each round runs the commands one right after the other, in an order that turns
# from round to round, so that all of a round see the same load of the machine.
# Printed: the median seconds of each, and the median of each round's ratio of
# the gzip run to the plain one. One round before the counted ones fills the page
# cache. The outputs of the three must be the same bytes.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
file=${1:-/tmp/qm-bench/strains-100k.fa}
build=${2:-$here/../build}
rounds=${3:-10}
report=$build/src/quenmark-report

command -v gzip >/dev/null || { echo "needs gzip" >&2; exit 1; }
[ -x "$report" ] || { echo "no $report: build the target quenmark-report" >&2; exit 1; }
if [ ! -f "$file" ]; then
    mkdir -p "$(dirname "$file")"
    python3 "$here/gen_fasta.py" "$file"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
gzip -6 -c "$file" >"$out/input.fa.gz"

# Standard error goes to a file: on a terminal the batch command draws its progress.
plain="'$report' '$file' --all '$out/plain.txt' 2>'$out/stderr.txt'"
gz="'$report' '$out/input.fa.gz' --all '$out/gz.txt' 2>'$out/stderr.txt'"
piped="'$report' - --all '$out/piped.txt' <'$out/input.fa.gz' 2>'$out/stderr.txt'"

python3 - "$file" "$out" "$rounds" "$plain" "$gz" "$piped" <<'PY'
import os, statistics, subprocess, sys, time

path, out, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
names = ["plain", "gzip", "gzip on standard input"]
commands = dict(zip(names, sys.argv[4:7]))

def run(name):
    start = time.perf_counter()
    status = subprocess.run(["sh", "-c", commands[name]]).returncode
    seconds = time.perf_counter() - start
    if status != 0:
        sys.stderr.write("%s failed (exit code %d)\n" % (name, status))
        sys.stderr.write(open(os.path.join(out, "stderr.txt")).read())
        sys.exit(1)
    return seconds

for name in names:
    run(name)
outputs = [open(os.path.join(out, f), "rb").read() for f in ("plain.txt", "gz.txt", "piped.txt")]
if outputs[1] != outputs[0] or outputs[2] != outputs[0]:
    sys.exit("the outputs differ")

times = {name: [] for name in names}
for r in range(rounds):
    order = names[r % len(names):] + names[:r % len(names)]
    for name in order:
        times[name].append(run(name))

size = os.path.getsize(path)
packed = os.path.getsize(os.path.join(out, "input.fa.gz"))
print("%s: %.1f MB, gzip -6 %.1f MB; %d rounds" % (path, size / 1e6, packed / 1e6, rounds))
for name in names:
    print("  %-24s median %.3f s (min %.3f, max %.3f)" % (name, statistics.median(times[name]),
                                                        min(times[name]), max(times[name])))
for name in names[1:]:
    ratios = [t / p for t, p in zip(times[name], times["plain"])]
    print("  %-24s median ratio to plain %.2f" % (name, statistics.median(ratios)))
PY
