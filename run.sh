#!/usr/bin/env bash
# Sets up what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
exec "${QUENMARK_BUILD_DIR:-build}/src/quenmark" "$@"
