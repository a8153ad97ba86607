#!/usr/bin/env bash
# Builds the dataset and rule tests with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ and runs them: a handler left behind by a closed window shows up here as a use
# after free. Extra arguments go to every test program (e.g. --gtest_filter=DataSetScope.*).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZQ_ASAN_BUILD_DIR:-$root/build-asan}"
jobs="${ZQ_JOBS:-3}"
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZQ_SANITIZE=address,undefined \
  "${launcher[@]}" >/dev/null
tests=(tests/platform/dataset/test_dataset)
for t in tests/client/documents/test_documents tests/client/hr/test_hr; do
  [[ -d "$root/$(dirname "$t")" ]] && tests+=("$t")
done
targets=()
for t in "${tests[@]}"; do targets+=("$(basename "$t")"); done
ninja -C "$build" -j"$jobs" "${targets[@]}"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for t in "${tests[@]}"; do
  echo "== $t"
  "$build/$t" "$@"
done
