#!/usr/bin/env bash
# Capture benchmark: the whole default show captured at 640 x 480 and 60 frames per second, once
# into a PNG directory and once into an .mp4 video, each reported as frames per second and as a
# multiple of real time, with the start-up time (launch to the first frame written) and the
# player's peak resident memory over the whole show. The machine's load is printed first:
# other work on the machine slows the capture down.
#   scripts/bench-capture.sh [BUILD_DIR]     (default: build; its bin/3ds-player and show/)
# Extra settings through the environment: SIZE (640x480), FPS (60), KEEP=1 keeps the output.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
player=$build/bin/3ds-player
show=$build/show
size=${SIZE:-640x480}
fps=${FPS:-60}
[ -x "$player" ] || { echo "bench-capture: $player is not built" >&2; exit 1; }
[ -f "$show/m3_2.xm" ] || { echo "bench-capture: no default show in $show" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench-capture: /usr/bin/time (GNU time) is needed for the memory figure" >&2; exit 1; }
work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "show: $show, ${size} at ${fps} frames per second"
printf '%-6s %8s %9s %9s %10s %9s %10s %9s %8s\n' output frames "music s" "wall s" "frames/s" "x real" "start-up s" "peak MB" "load"

run() {
  local name=$1 target=$2 log=$work/$1.log timing=$work/$1.time
  /usr/bin/time -v -o "$timing" "$player" --data "$show" --capture "$target" --size "$size" --fps "$fps" 2>"$log" ||
    { cat "$log" >&2; echo "bench-capture: the $name capture failed" >&2; exit 1; }
  # The player's summary: "...: N frames (M:SS.s of music, ...) in W s, Xx real time; start-up S s, ..."
  local summary frames music startup wall peak
  summary=$(grep -E '^3ds-player: .*frames \(' "$log" | tail -n 1)
  frames=$(sed -E 's/.*: ([0-9]+) frames \(.*/\1/' <<<"$summary")
  music=$(sed -E 's/.*\(([0-9]+):([0-9.]+) of music.*/\1 \2/' <<<"$summary" | awk '{ printf "%.1f", $1 * 60 + $2 }')
  startup=$(sed -E 's/.*start-up ([0-9.]+) s.*/\1/' <<<"$summary")
  # Wall time from launch to exit (the video's mux included), from GNU time.
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$timing")
  peak=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$timing")
  awk -v n="$name" -v f="$frames" -v m="$music" -v w="$wall" -v s="$startup" -v p="$peak" -v l="$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { printf "%-6s %8d %9.1f %9.1f %10.1f %9.2f %10.2f %9d %8s\n", n, f, m, w, f / w, m / w, s, p, l }'
}

run png "$work/png/"
run mp4 "$work/show.mp4"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
