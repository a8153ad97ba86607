#!/usr/bin/env bash
# Sets up, builds and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/setup.sh"
# Unformatted C++ fails the run before anything is built.
bash "$root/scripts/check-format.sh"
# So does an include that points up the layers.
bash "$root/scripts/check-layers.sh"
bash "$root/scripts/build.sh"
build="${ZQ_BUILD_DIR:-$root/build}"
export QT_QPA_PLATFORM=offscreen
bash "$root/scripts/fuzz.sh" 20
# The dataset and rule tests again under AddressSanitizer: a handler left behind by a closed
# window would be a use after free.
ZQ_JOBS="$(nproc)" bash "$root/scripts/test-asan.sh" --gtest_brief=1
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
