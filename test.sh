#!/usr/bin/env bash
# Sets up what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
cd "${QUENMARK_BUILD_DIR:-build}"
ctest --output-on-failure --no-tests=error --parallel "$(nproc)" "$@"
