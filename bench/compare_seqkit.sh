#!/bin/sh
# The batch command, without and with --db, against a plain sequon search by
# seqkit on the same file.
#
#     bench/compare_seqkit.sh [FASTA-FILE] [BUILD-DIRECTORY] [ROUNDS]
#
# Each round runs the three commands one right after the other, in an order that
# turns from round to round, so that all three of a round see the same load of the
# machine: the ratio of each batch run to the seqkit run of its round, and the
# median of those ratios, is the comparison. Every run goes through
# /usr/bin/time -f %M, which gives its peak resident memory. The --db file is
# deleted before each run (outside the time), so that every run writes a new one.
# One round before the counted ones fills the page cache.
#
# HYPERFINE_RUNS=N (default 0: skipped) first times each command on its own with
# hyperfine, N runs each.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
file=${1:-/tmp/qm-bench/strains-100k.fa}
build=${2:-$here/../build}
rounds=${3:-20}
hyperfine_runs=${HYPERFINE_RUNS:-0}
report=$build/src/quenmark-report

command -v seqkit >/dev/null || { echo "needs seqkit (Debian package)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 1; }
[ -x "$report" ] || { echo "no $report: build the target quenmark-report" >&2; exit 1; }
if [ ! -f "$file" ]; then
    mkdir -p "$(dirname "$file")"
    python3 "$here/gen_fasta.py" "$file"
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

theirs="seqkit locate -P -r -p 'N[^P][ST][^P]' '$file' > '$out/seqkit.txt'"
# Standard error goes to a file: on a terminal the batch command draws its progress.
ours="'$report' '$file' --all '$out/all.txt' 2>'$out/stderr.txt'"
ours_db="'$report' '$file' --all '$out/all-db.txt' --db '$out/hits.db' 2>'$out/stderr.txt'"

if [ "$hyperfine_runs" -gt 0 ]; then
    command -v hyperfine >/dev/null || { echo "needs hyperfine (Debian package)" >&2; exit 1; }
    hyperfine --warmup 2 --runs "$hyperfine_runs" \
        --command-name "seqkit locate" "$theirs" \
        --command-name "quenmark-report --all" "$ours" \
        --command-name "quenmark-report --all --db" --prepare "rm -f '$out/hits.db'" "$ours_db"
fi

python3 - "$file" "$rounds" "$out" "$theirs" "$ours" "$ours_db" <<'PY'
import os, statistics, subprocess, sys, time

path, rounds, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
names = ["seqkit locate", "quenmark-report --all", "quenmark-report --all --db"]
commands = dict(zip(names, sys.argv[4:7]))
database = os.path.join(out, "hits.db")
memory = os.path.join(out, "memory")

def run(name):
    """Seconds and peak MiB of one run."""
    if os.path.exists(database):
        os.remove(database)
    start = time.perf_counter()
    status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory, "sh", "-c", commands[name]]).returncode
    seconds = time.perf_counter() - start
    if status != 0:
        errors = os.path.join(out, "stderr.txt")
        sys.stderr.write("%s failed (exit code %d)\n" % (name, status))
        if name != names[0] and os.path.exists(errors):
            sys.stderr.write(open(errors).read())
        sys.exit(1)
    with open(memory) as f:
        kib = int(f.read().split()[-1])
    return seconds, kib / 1024

def size(name):
    return os.path.getsize(os.path.join(out, name))

for name in names:
    run(name)
records = sum(1 for line in open(path, "rb") if line.startswith(b">"))
print("file    %s (%.1f MB, %d records)" % (path, os.path.getsize(path) / 1e6, records))
print("outputs seqkit %.1f MB, --all %.1f MB, --db %.1f MB"
      % (size("seqkit.txt") / 1e6, size("all.txt") / 1e6, size("hits.db") / 1e6))
print()
print("round   seqkit      --all  ratio   --all --db  ratio   peak MiB: seqkit  --all  --db")
results = {name: [] for name in names}
for r in range(rounds):
    order = names[r % 3:] + names[:r % 3]
    measured = {name: run(name) for name in order}
    for name in names:
        results[name].append(measured[name])
    s, a, d = (measured[name] for name in names)
    print("%5d  %6.3f s  %6.3f s  %5.2f    %6.3f s  %5.2f            %6.0f %6.0f %5.0f"
          % (r + 1, s[0], a[0], a[0] / s[0], d[0], d[0] / s[0], s[1], a[1], d[1]))

print()
print("%d rounds: median time, highest peak memory, median ratio to seqkit (lowest-highest)" % rounds)
seqkit = [t for t, _ in results[names[0]]]
for name in names:
    times = [t for t, _ in results[name]]
    line = "%-27s %7.3f s  peak %5.0f MiB" % (name, statistics.median(times), max(m for _, m in results[name]))
    if name != names[0]:
        ratios = [t / s for t, s in zip(times, seqkit)]
        line += "  ratio %.2f (%.2f-%.2f)" % (statistics.median(ratios), min(ratios), max(ratios))
    print(line)
PY
