#!/usr/bin/env bash
# Capture benchmark: the default show captured once into a PNG directory and once into an .mp4
# video, each reported as frames per second and as a multiple of real time, with the CPU time
# per frame (the player's threads, and for the video its ffmpeg), the start-up time (launch to
# the first frame written) and the player's peak resident memory. The machine's load is printed
# before and after each run: other work on the machine slows the capture down, the CPU time
# per frame much less.
#   scripts/bench-capture.sh [--size WxH] [--start-order N] [--to-order N] [BUILD_DIR]
#     --size WxH        frame size (default 640x480; also SIZE in the environment)
#     --start-order N   capture from this order of the music (default 0, the show's start)
#     --to-order N      stop when the music reaches this order (default: the show's end)
#     BUILD_DIR         its bin/3ds-player and show/ (default: build)
# Also through the environment: FPS (60), OUTPUTS ("png mp4": which captures to run),
# PLAYER (another 3ds-player to time against the same show), KEEP=1 keeps the output.
set -euo pipefail
cd "$(dirname "$0")/.."
size=${SIZE:-640x480}
range=()
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=${2:?--size needs WxH}; shift 2 ;;
    --start-order | --to-order) range+=("$1" "${2:?$1 needs an order}"); shift 2 ;;
    -*) echo "bench-capture: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
build=${1:-build}
player=${PLAYER:-$build/bin/3ds-player}
show=$build/show
fps=${FPS:-60}
[ -x "$player" ] || { echo "bench-capture: $player is not built" >&2; exit 1; }
[ -f "$show/m3_2.xm" ] || { echo "bench-capture: no default show in $show" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "bench-capture: /usr/bin/time (GNU time) is needed for the memory figure" >&2; exit 1; }
work=$(mktemp -d)
[ "${KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "player: $player; show: $show, ${size} at ${fps} frames per second${range:+, ${range[*]}}"
printf '%-6s %8s %9s %9s %10s %9s %8s %10s %9s %11s\n' output frames "music s" "wall s" "frames/s" "x real" \
  "CPU ms/f" "start-up s" "peak MB" "load"

run() {
  local name=$1 target=$2 log=$work/$1.log timing=$work/$1.time
  local load_before
  load_before=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -v -o "$timing" "$player" --data "$show" --capture "$target" --size "$size" --fps "$fps" \
    "${range[@]}" 2>"$log" || { cat "$log" >&2; echo "bench-capture: the $name capture failed" >&2; exit 1; }
  # The player's summary: "...: N frames (M:SS.s of music, ...) in W s, Xx real time; start-up S s, ..."
  local summary frames music startup wall cpu peak
  summary=$(grep -E '^3ds-player: .*frames \(' "$log" | tail -n 1)
  frames=$(sed -E 's/.*: ([0-9]+) frames \(.*/\1/' <<<"$summary")
  music=$(sed -E 's/.*\(([0-9]+):([0-9.]+) of music.*/\1 \2/' <<<"$summary" | awk '{ printf "%.1f", $1 * 60 + $2 }')
  startup=$(sed -E 's/.*start-up ([0-9.]+) s.*/\1/' <<<"$summary")
  # Wall time from launch to exit (the video's mux included), CPU time and memory from GNU time.
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s }' "$timing")
  cpu=$(awk -F': ' '/(User|System) time \(seconds\)/ { s += $2 } END { print s }' "$timing")
  peak=$(awk -F': ' '/Maximum resident set size/ { printf "%.0f", $2 / 1024 }' "$timing")
  awk -v n="$name" -v f="$frames" -v m="$music" -v w="$wall" -v c="$cpu" -v s="$startup" -v p="$peak" \
    -v l="$load_before-$(cut -d' ' -f1 /proc/loadavg)" \
    'BEGIN { printf "%-6s %8d %9.1f %9.1f %10.1f %9.2f %8.1f %10.2f %9d %11s\n", n, f, m, w, f / w, m / w, 1000 * c / f, s, p, l }'
}

for output in ${OUTPUTS:-png mp4}; do
  case $output in
    png) run png "$work/png/" ;;
    mp4) run mp4 "$work/show.mp4" ;;
    *) echo "bench-capture: unknown output $output (png or mp4)" >&2; exit 2 ;;
  esac
done
