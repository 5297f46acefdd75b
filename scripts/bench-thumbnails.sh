#!/usr/bin/env bash
# Times the thumbnailer (`3ds-view --thumbnail SIZE INPUT OUTPUT`, as a file manager runs it: one
# process per file) on every .3ds file of the shared corpus: best of 3 runs per file, the wall
# time and the CPU time (user + system, all threads), which depends less on what else the
# machine runs. Build first (scripts/build.sh).
#   bash scripts/bench-thumbnails.sh [SIZE] [CORPUS_DIR]      (default 256, ../shared/corpus/3ds)
set -euo pipefail
cd "$(dirname "$0")/.."
size=${1:-256}
corpus=${2:-../shared/corpus/3ds}
view=build/bin/3ds-view
[ -x "$view" ] || { echo "bench-thumbnails: build $view first (bash scripts/build.sh)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
TIMEFORMAT='%R %U %S'
printf 'load average before: %s\n' "$(cut -d ' ' -f 1-3 /proc/loadavg)"
printf '%-58s %8s %8s  %s\n' file 'wall ms' 'CPU ms' picture
wall_total=0 cpu_total=0 count=0
for input in "$corpus"/*; do
    case ${input,,} in *.3ds) ;; *) continue ;; esac
    best_wall= best_cpu=
    for run in 1 2 3; do
        rm -f "$out/t.png"
        status=0
        { time "$view" --thumbnail "$size" "$input" "$out/t.png" 2>/dev/null; } 2>"$out/time" || status=$?
        read -r real user sys <"$out/time"
        wall=$(awk -v r="$real" 'BEGIN { printf "%d", r * 1000 }')
        cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%d", (u + s) * 1000 }')
        if [ -z "$best_wall" ] || [ "$wall" -lt "$best_wall" ]; then best_wall=$wall; fi
        if [ -z "$best_cpu" ] || [ "$cpu" -lt "$best_cpu" ]; then best_cpu=$cpu; fi
    done
    if [ $status -eq 0 ]; then
        picture=$(od -An -tu1 -j16 -N8 "$out/t.png" |
            awk '{ printf "%d x %d", $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
        wall_total=$((wall_total + best_wall)) cpu_total=$((cpu_total + best_cpu)) count=$((count + 1))
    else
        picture="refused (exit $status)"
    fi
    printf '%-58s %8d %8d  %s\n' "$(basename "$input")" "$best_wall" "$best_cpu" "$picture"
done
if [ $count -gt 0 ]; then
    printf 'mean of %d thumbnails: %d ms wall, %d ms CPU\n' "$count" $((wall_total / count)) $((cpu_total / count))
fi
printf 'load average after: %s\n' "$(cut -d ' ' -f 1-3 /proc/loadavg)"
