#!/usr/bin/env bash
# Sets up what is missing, builds the window program (./test.sh builds the rest) and
# starts it in the folder this script is called from, which keeps its temp.dat and
# where its file dialogs open. Arguments go to the program: ./run.sh [FILE]
set -euo pipefail
ROOT=$(cd "$(dirname "$0")" && pwd)
BUILD_DIR=${QUENMARK_BUILD_DIR:-build}
[[ $BUILD_DIR == /* ]] || BUILD_DIR="$ROOT/$BUILD_DIR"
"$ROOT/scripts/setup.sh" quenmark
exec "$BUILD_DIR/src/quenmark" "$@"
