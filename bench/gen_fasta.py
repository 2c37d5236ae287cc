#!/usr/bin/env python3
"""Writes a deterministic multi-strain protein FASTA file for the benchmarks.

The file imitates what the program is used on: many strains of one glycoprotein.
A few ancestral proteins are drawn with the average amino-acid composition of
curated proteins, N-linked sequons are planted in them at about the density of a viral
envelope protein, and every strain is an ancestor with a few point mutations.
Sequences are wrapped at 60 columns. The defaults give 100,000 sequences of about
566 residues (60 MB, 877,272 sequons: about 9 per sequence).

    python3 bench/gen_fasta.py /tmp/qm-bench/strains-100k.fa
    python3 bench/gen_fasta.py /tmp/qm-bench/strains-1m.fa --count 1000000
"""

import argparse
import random
import sys

# Amino-acid frequencies in percent (UniProtKB/Swiss-Prot release statistics, rounded).
COMPOSITION = {
    "A": 8.25, "R": 5.53, "N": 4.06, "D": 5.45, "C": 1.37, "Q": 3.93, "E": 6.75,
    "G": 7.07, "H": 2.27, "I": 5.96, "L": 9.66, "K": 5.84, "M": 2.42, "F": 3.86,
    "P": 4.70, "S": 6.56, "T": 5.34, "W": 1.08, "Y": 2.92, "V": 6.87,
}
RESIDUES = list(COMPOSITION)
WEIGHTS = list(COMPOSITION.values())
NOT_PROLINE = [r for r in RESIDUES if r != "P"]


def ancestor(rng, length, planted):
    sequence = rng.choices(RESIDUES, WEIGHTS, k=length)
    sequence[0] = "M"
    for _ in range(planted):
        at = rng.randrange(1, length - 4)
        sequence[at] = "N"
        sequence[at + 1] = rng.choice(NOT_PROLINE)
        sequence[at + 2] = rng.choice("ST")
        if sequence[at + 3] == "P":
            sequence[at + 3] = rng.choice(NOT_PROLINE)
    return sequence


def strain(rng, parent, mutations):
    sequence = list(parent)
    for _ in range(mutations):
        sequence[rng.randrange(1, len(sequence))] = rng.choices(RESIDUES, WEIGHTS)[0]
    # Now and then a strain is a little shorter or longer at its end.
    change = rng.randint(-6, 6)
    if change < 0:
        del sequence[change:]
    else:
        sequence.extend(rng.choices(RESIDUES, WEIGHTS, k=change))
    return "".join(sequence)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("output", help="FASTA file to write")
    parser.add_argument("--count", type=int, default=100_000, help="number of sequences")
    parser.add_argument("--length", type=int, default=566, help="typical sequence length")
    parser.add_argument("--seed", type=int, default=566, help="random seed")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    ancestors = [ancestor(rng, args.length + rng.randint(-8, 8), planted=7) for _ in range(24)]
    regions = ["USA", "Kenya", "Brazil", "Germany", "Australia", "India", "Peru"]
    with open(args.output, "w", encoding="ascii", newline="\n") as out:
        for number in range(1, args.count + 1):
            lineage = rng.randrange(len(ancestors))
            sequence = strain(rng, ancestors[lineage], mutations=rng.randint(4, 30))
            year = 1990 + rng.randrange(35)
            out.write(f">SEQ{number:06d} /{rng.choice(regions)} {year}\n")
            for start in range(0, len(sequence), 60):
                out.write(sequence[start:start + 60])
                out.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
