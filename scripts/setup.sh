#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those that are missing), then
# configures the one build directory once and builds it incrementally.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-missing.sh cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite \
    libsqlite3-dev libparasail-dev fonts-dejavu-core

BUILD_DIR=${QUENMARK_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
