#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those that are missing), then
# configures the one build directory once and builds it incrementally: the targets
# given as arguments (./run.sh asks for the window program alone), else everything.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(cmake make ninja-build g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-charts-dev libqt6opengl6-dev qt6-svg-dev libqt6sql6-sqlite
    libsqlite3-dev libparasail-dev zlib1g-dev fonts-dejavu-core)
BUILD_DIR=${QUENMARK_BUILD_DIR:-build}

# Asking dpkg about each package costs time at every start: once the build directory
# is configured, a stamp in it says that these packages were there, and they are
# checked again only when the list changes (or the stamp is removed).
STAMP="$BUILD_DIR/packages-checked"
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ] || [ "$(cat "$STAMP" 2>/dev/null)" != "${PACKAGES[*]}" ]; then
    ./scripts/install-missing.sh "${PACKAGES[@]}"
fi

# Warnings are errors, so that a new one fails the tests rather than scrolling by;
# a build folder configured before that is switched over once.
if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    # Ninja finds that nothing is to be built in a tenth of a second, make in a second.
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENMARK_WERROR=ON
elif ! grep -q '^QUENMARK_WERROR:BOOL=ON$' "$BUILD_DIR/CMakeCache.txt"; then
    cmake -S . -B "$BUILD_DIR" -DQUENMARK_WERROR=ON
fi
if [ "$(cat "$STAMP" 2>/dev/null)" != "${PACKAGES[*]}" ]; then
    echo "${PACKAGES[*]}" >"$STAMP"
fi

TARGETS=()
for target in "$@"; do
    TARGETS+=(--target "$target")
done
cmake --build "$BUILD_DIR" "${TARGETS[@]}" --parallel "$(nproc)"
