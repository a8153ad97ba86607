#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, separate build folder) and runs each for a while.
#   scripts/fuzz.sh [seconds per target]      (default 60; or ZQ_FUZZ_SECONDS)
# Each target starts from its seed corpus in fuzz/ and keeps what it learns in
# <build-fuzz>/corpus/<target>. A finding (crash, sanitizer report, hang, leak) stops the script
# with a non-zero exit; the input that caused it is left in <build-fuzz>/findings/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZQ_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-${ZQ_FUZZ_SECONDS:-60}}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "fuzz.sh: seconds must be a whole number of 1 or more, not \"$seconds\"" >&2
  exit 2
fi

# target : seed corpus : longest input
targets=(
  "fuzz_frame:fuzz/corpus:8192"
  "fuzz_jettranslator:fuzz/corpus_jet:4096"
  "fuzz_filterexpr:fuzz/corpus_filter:1024"
)

if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  if command -v ccache >/dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZQ_BUILD_FUZZ=ON -DZQ_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
fi
names=()
for t in "${targets[@]}"; do names+=("${t%%:*}"); done
cmake --build "$build" --parallel "$(nproc)" --target "${names[@]}"

mkdir -p "$build/findings"
for t in "${targets[@]}"; do
  IFS=: read -r name seeds maxlen <<<"$t"
  work="$build/corpus/$name"
  mkdir -p "$work"
  echo "fuzz.sh: $name for ${seconds} s"
  "$build/fuzz/$name" -max_total_time="$seconds" -max_len="$maxlen" -timeout=30 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$build/findings/$name-" "$work" "$root/$seeds" \
    >"$build/$name.log" 2>&1 || {
    echo "fuzz.sh: $name found a fault; see $build/$name.log and $build/findings/" >&2
    tail -n 40 "$build/$name.log" >&2
    exit 1
  }
  grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb' "$build/$name.log" | sed "s/^/  $name /" || true
done
echo "fuzz.sh: no findings"
