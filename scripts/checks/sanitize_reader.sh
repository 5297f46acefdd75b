#!/usr/bin/env bash
# The reader and 3ds-inspect under the default compiler's ASan and UBSan (build-asan/, the
# sanitized build the whole-show check shares):
# the reader's unit tests, then 3ds-inspect --json at several frames on every real file of
# the corpus and every saved fuzzing regression. Fails on any test failure or sanitizer report.
# With --build it only builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-asan
jobs=$(nproc 2>/dev/null || echo 2)

bash scripts/configure.sh "$build" -DPLAYER_SANITIZE=ON -DPLAYER_TESTS=ON \
  -DPLAYER_BENCH=OFF -DPLAYER_SHOW=ON -DPLAYER_FUZZ=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target test_scene 3ds-inspect
[ "${1:-}" = --build ] && exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}
export SDL_AUDIODRIVER=dummy

echo "== reader unit tests under the sanitizers"
"$build/bin/test_scene" --gtest_brief=1

echo "== 3ds-inspect on the corpus and the regressions"
files=()
corpus=$root/../shared/corpus/3ds
if [ -d "$corpus" ]; then
  while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$corpus" -maxdepth 1 -type f -iname '*.3ds' -print0)
fi
while IFS= read -r -d '' f; do files+=("$f"); done < <(find "$root/fuzz/regressions" -type f ! -name '*.md' -print0 2>/dev/null)
for f in "${files[@]}"; do
  for frame in 0 1.5 -3 1e9; do
    status=0
    "$build/bin/3ds-inspect" "$f" --json --frame "$frame" >/dev/null 2>"$build/inspect-stderr.txt" || status=$?
    # 0 = loaded, 1 = refused; anything else is a crash or a sanitizer report.
    if [ "$status" -gt 1 ] || grep -qE "runtime error|Sanitizer" "$build/inspect-stderr.txt"; then
      cat "$build/inspect-stderr.txt" >&2
      echo "sanitize_reader: 3ds-inspect failed on $f at frame $frame (status $status)" >&2
      exit 1
    fi
  done
done
echo "sanitize_reader: ${#files[@]} files inspected, passed"
