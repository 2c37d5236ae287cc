#!/usr/bin/env bash
# Prints 1 when the leak checker of the address sanitizer can run here, else 0.
# It stops the process to scan its memory, which some containers forbid; there it
# fails on its own, whatever the program does. A program that leaks on purpose
# tells the two apart.
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf '#include <cstdlib>\nvoid *kept;\nint main() { kept = std::malloc(64); kept = nullptr; return 0; }\n' >"$dir/leak.cpp"
g++ -fsanitize=address -g "$dir/leak.cpp" -o "$dir/leak"
if ASAN_OPTIONS=detect_leaks=1 "$dir/leak" 2>"$dir/log"; then
    echo 0 # nothing found: the checker did not run
elif grep -q "ERROR: LeakSanitizer: detected memory leaks" "$dir/log"; then
    echo 1
else
    echo 0
fi
