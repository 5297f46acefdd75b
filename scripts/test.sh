#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs every test: the CTest suite and
# the sanitizer and fuzzing checks of scripts/checks/ (a script each; exit 77 means skipped).
#
# What runs at once, on any number of cores (the order of the results does not depend on it):
#   1. install, then the configure and build of build/ (every core);
#   2. the CTest suite, while the checks' own builds (build-asan/, build-fuzz/) take the cores
#      the tests leave idle (at the lowest priority, so the tests keep theirs);
#   3. the fuzzer (one core, for its fixed time) beside the sanitized checks;
#   4. the browser build's tests (scripts/checks/web.sh), timed apart. SKIP_WEB=1 leaves them
#      out (reported as skipped, so under CI it fails).
# Every step's wall time and CPU time (user + system, of every process it ran) is printed at
# the end, and saved in build-logs/timings.txt. The last line reads
# "N passed, N failed, N skipped": the CTest cases and the checks. Under CI (CI=true) a
# skipped test or check counts as a failure; elsewhere it is only reported.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)
logs=$root/build-logs
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.xml "$logs"/*.status "$logs"/*.txt
strict=0
[ "${CI:-}" = true ] && strict=1
started=$(date +%s)

# step NAME COMMAND...: runs COMMAND, adding "NAME, wall s, user s, system s" to the timings.
# Its output goes where the caller sends it. The command is timed in a subshell of its own, so
# the CPU time of a step running beside it is never counted in it.
timings=$logs/timings.txt
: >"$timings"
step() {
  local name=$1
  shift
  (
    TIMEFORMAT="$name	%0R	%0U	%0S"
    status=0
    { time "$@" 2>&3 || status=$?; } 3>&2 2>>"$timings"
    exit "$status"
  )
}

# --- 1. install and build
fail_early() {
  echo "test: $1 failed: nothing was tested" >&2
  echo "0 passed, 1 failed, 0 skipped"
  exit 1
}
step install bash scripts/install-deps.sh || fail_early scripts/install-deps.sh
if [ ! -f build/CMakeCache.txt ]; then
  step configure bash scripts/configure.sh build || fail_early scripts/configure.sh
fi
step build bash scripts/build.sh || fail_early scripts/build.sh

# --- 2. the suite, and the checks' builds on the idle cores
checks=()
web=
for check in scripts/checks/*.sh; do
  [ -e "$check" ] || continue
  case $check in
    */web.sh) web=$check ;;  # the browser build: a step of its own, last
    *) checks+=("$check") ;;
  esac
done
(
  for check in "${checks[@]}"; do
    name=$(basename "$check" .sh)
    # A failed build is built again, and reported, when its check runs.
    step "build for $name" nice -n 19 bash "$check" --build >"$logs/build-$name.log" 2>&1 || true
  done
) &
prebuild=$!

echo "== the CTest suite ($(cd build && ctest -N | sed -n 's/^Total Tests: //p') cases, $jobs at a time)"
ctest_status=0
step ctest bash -c 'cd build && exec ctest --output-on-failure -j"$1" --timeout 600 --output-junit "$2"' \
  _ "$jobs" "$logs/ctest.xml" || ctest_status=$?
wait "$prebuild" || true

# --- 3. the checks: the fuzzer on one core beside the others, one after the other
run_check() {
  local check=$1 name status=0
  name=$(basename "$check" .sh)
  step "$name" bash "$check" >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
}
fuzz=()
others=()
for check in "${checks[@]}"; do
  case $check in
    */fuzz_*) fuzz+=("$check") ;;
    *) others+=("$check") ;;
  esac
done
echo "== checks: ${checks[*]}"
(for check in "${fuzz[@]}"; do run_check "$check"; done) &
fuzzing=$!
for check in "${others[@]}"; do run_check "$check"; done
wait "$fuzzing" || true
before_web=$(date +%s)

# --- 4. the browser build's tests (timed apart)
if [ -n "$web" ]; then
  name=$(basename "$web" .sh)
  if [ "${SKIP_WEB:-}" = 1 ]; then
    echo "SKIP_WEB=1: the browser build's tests were left out" >"$logs/$name.log"
    echo 77 >"$logs/$name.status"
  else
    echo "== $web"
    run_check "$web"
  fi
  checks+=("$web")
fi

# --- what ran, and the summary
passed=0 failed=0 skipped=0
if [ -f "$logs/ctest.xml" ]; then
  # One <testcase> a case, its status "run" (passed), "fail", "disabled" (skipped) or "notrun":
  # skipped when CTest says why (a GTest skip, or a script's exit code 77: a <skipped
  # message="SKIP_..."/>), else a case that could not run (failed).
  awk '
    function name_of(line) { sub(/.*<testcase name="/, "", line); sub(/".*/, "", line); return line }
    /<testcase / { name = name_of($0); st = $0; sub(/.*status="/, "", st); sub(/".*/, "", st); said_skip = 0 }
    /<skipped message="SKIP_/ { said_skip = 1 }
    /<\/testcase>/ {
      if (st == "run") print "passed", name
      else if (st == "disabled" || (st == "notrun" && said_skip)) print "skipped", name
      else print "failed", name
    }' "$logs/ctest.xml" >"$logs/ctest-results.txt"
  p=$(grep -c '^passed ' "$logs/ctest-results.txt" || true)
  f=$(grep -c '^failed ' "$logs/ctest-results.txt" || true)
  s=$(grep -c '^skipped ' "$logs/ctest-results.txt" || true)
  passed=$((passed + p)) failed=$((failed + f)) skipped=$((skipped + s))
  echo "== the CTest suite: $p passed, $f failed, $s skipped"
  grep -E '^(skipped|failed) ' "$logs/ctest-results.txt" | sed 's/^/   /' || true
elif [ "$ctest_status" -ne 0 ]; then
  failed=$((failed + 1))
fi
echo "== the checks"
for check in "${checks[@]}"; do
  name=$(basename "$check" .sh)
  status=$(cat "$logs/$name.status" 2>/dev/null || echo 1)
  case $status in
    0) passed=$((passed + 1)); echo "   ok      $name" ;;
    77) skipped=$((skipped + 1)); echo "   skipped $name: $(tail -n 1 "$logs/$name.log")" ;;
    *) failed=$((failed + 1)); echo "   FAILED  $name (exit $status), its output:"; tail -n 40 "$logs/$name.log" | sed 's/^/      /' ;;
  esac
done

echo "== time taken (wall, CPU = user + system), logs in build-logs/"
awk -F'\t' '{ printf "   %-32s %5d s wall %6d s CPU\n", $1, $2, $3 + $4; if ($1 != "web") cpu += $3 + $4 }
  END { printf "   %-32s %5d s wall %6d s CPU\n", "all but the browser build", '"$((before_web - started))"', cpu }' \
  "$timings"

status=0
if [ "$failed" -gt 0 ] || [ "$ctest_status" -ne 0 ]; then
  status=1
elif [ "$skipped" -gt 0 ] && [ "$strict" -eq 1 ]; then
  echo "test: under CI (CI=true) nothing may be skipped" >&2
  status=1
fi
echo "$passed passed, $failed failed, $skipped skipped"
exit "$status"
