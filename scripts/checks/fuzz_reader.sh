#!/usr/bin/env bash
# Fuzzes the 3DS reader: a clang build with ASan, UBSan and libFuzzer in build-fuzz/ (only the
# reader and the fuzzer; the reader's unit tests run under the same sanitizers in
# sanitize_reader.sh), then the fuzzer for FUZZ_SECONDS (default 60)
# from the seed scenes, the real files of the corpus and the saved regressions. Fails on any
# test failure, crash or sanitizer report; the input that failed is left in
# build-fuzz/fuzz-artifacts/ (copy it to fuzz/regressions/ with the fix).
# Without clang++ it exits 77 (skipped; scripts/test.sh counts it, and fails under CI=true).
# With --build it only builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-fuzz
seconds=${FUZZ_SECONDS:-60}
jobs=$(nproc 2>/dev/null || echo 2)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz_reader: clang++ not found, fuzzing skipped" >&2
  exit 77
fi

CC=clang CXX=clang++ bash scripts/configure.sh "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPLAYER_FUZZ=ON -DPLAYER_TESTS=ON -DPLAYER_SANITIZE=ON -DPLAYER_BENCH=OFF -DPLAYER_SHOW=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target scene_fuzzer scene_fuzz_seeds
[ "${1:-}" = --build ] && exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}
export SDL_AUDIODRIVER=dummy

echo "== fuzzing the reader for ${seconds} s"
seeds=$build/fuzz-seeds
rm -rf "$seeds"
mkdir -p "$seeds" "$build/fuzz-corpus" "$build/fuzz-artifacts"
"$build/bin/scene_fuzz_seeds" "$seeds"
corpus=$root/../shared/corpus/3ds
if [ -d "$corpus" ]; then
  find "$corpus" -maxdepth 1 -type f -iname '*.3ds' -exec cp {} "$seeds/" \;
fi
# The working corpus in build-fuzz/fuzz-corpus grows from run to run; new inputs go there.
"$build/bin/scene_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/fuzz-artifacts/" \
  "$build/fuzz-corpus" "$seeds" "$root/fuzz/regressions"
echo "fuzz_reader: passed"
