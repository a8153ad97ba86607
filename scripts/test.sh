#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
# Unformatted C++ fails the run before anything is built.
bash "$root/scripts/check-format.sh"
bash "$root/scripts/build.sh"
build="${ZQ_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
bash "$root/scripts/fuzz.sh" 20
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
