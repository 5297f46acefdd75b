#!/usr/bin/env bash
# The whole default show under AddressSanitizer and UndefinedBehaviorSanitizer: a sanitized
# build of the player and the show generator (build-asan/), the generated show captured from
# start to end at 160 x 120 and 10 frames per second into a PNG directory, with no sanitizer
# report allowed (leaks included, none suppressed); then the capture's frame table and a few frames are checked
# against what the show must show: black at the first frame, white at order 41 row 48 and
# order 42 row 0, mid grey at order 42 row 8, black at row 16, the last frame at order 42 row 49.
# Needs ffmpeg (installed with the project's packages) to read the PNG frames back.
# With --build it only builds.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=$root/build-asan
jobs=$(nproc 2>/dev/null || echo 2)
started=$(date +%s)

bash scripts/configure.sh "$build" -DPLAYER_SANITIZE=ON -DPLAYER_TESTS=ON \
  -DPLAYER_BENCH=OFF -DPLAYER_SHOW=ON -DPLAYER_FUZZ=OFF >/dev/null
cmake --build "$build" -j"$jobs" --target 3ds-player showgen default_show
[ "${1:-}" = --build ] && exit 0
built=$(date +%s)

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# Mesa's EGL and software driver are loaded by SDL with dlopen and unloaded again before the
# leak check runs; the memory their globals still point to would then look leaked, with no
# library to name. Loaded up front, they stay mapped to the end and LeakSanitizer sees their
# globals: no suppression is needed, and any leak it reports is a real one. (ASan then no
# longer comes first among the preloaded libraries, which it accepts when told.)
preload="libEGL_mesa.so.0 libEGL.so.1 libGL.so.1"
driver=$(find /usr/lib /usr/lib64 -path '*/dri/swrast_dri.so' 2>/dev/null | head -n 1 || true)
[ -n "$driver" ] && preload="$preload $driver"
export SDL_AUDIODRIVER=dummy

out=$build/whole-show
log=$build/whole-show.log
rm -rf "$out"
echo "== the whole show captured under ASan and UBSan (160x120, 10 fps)"
status=0
LD_PRELOAD="$preload" ASAN_OPTIONS="$ASAN_OPTIONS:verify_asan_link_order=0" \
  "$build/bin/3ds-player" --data "$build/show" --capture "$out/" --size 160x120 --fps 10 2>"$log" || status=$?
captured=$(date +%s)
if [ "$status" -ne 0 ] || grep -qE "Sanitizer|runtime error:" "$log"; then
  cat "$log" >&2
  echo "whole_show_sanitized: the capture failed (exit $status) or a sanitizer reported" >&2
  exit 1
fi
grep -E "the show ended" "$log" || true

fail() {
  echo "whole_show_sanitized: $*" >&2
  exit 1
}

table=$out/frames.tsv
[ -s "$table" ] || fail "no frame table"

# frame_at ORDER ROW: the first frame showing that music position.
frame_at() {
  awk -F'\t' -v o="$1" -v r="$2" 'NR > 1 && $3 == o && $4 == r { print $1; exit }' "$table"
}

# grey_stats FRAME: "min mean max" of the channel values of every pixel of the frame.
grey_stats() {
  local png
  png=$(printf '%s/%06d.png' "$out" "$1")
  [ -f "$png" ] || fail "frame $1 is missing ($png)"
  ffmpeg -nostdin -v error -i "$png" -f rawvideo -pix_fmt rgb24 - | od -An -v -tu1 |
    awk '{ for (i = 1; i <= NF; i++) { s += $i; n++; if (n == 1 || $i < lo) lo = $i; if ($i > hi) hi = $i } }
         END { printf "%d %d %d\n", lo, (n ? s / n : -1), hi }'
}

# expect NAME ORDER ROW LOW HIGH: every channel of the first frame at ORDER/ROW within LOW..HIGH.
expect() {
  local name=$1 order=$2 row=$3 low=$4 high=$5 frame stats lo mean hi
  frame=$(frame_at "$order" "$row")
  [ -n "$frame" ] || fail "no frame shows order $order row $row"
  stats=$(grey_stats "$frame")
  read -r lo mean hi <<<"$stats"
  if [ "$lo" -lt "$low" ] || [ "$hi" -gt "$high" ]; then
    fail "$name: frame $frame (order $order row $row) has values $lo..$hi (mean $mean), expected $low..$high"
  fi
  echo "ok   $name: frame $frame (order $order row $row) values $lo..$hi"
}

first=$(awk -F'\t' 'NR == 2 { print $3, $4; exit }' "$table")
read -r first_order first_row <<<"$first"
[ "$first_order $first_row" = "0 0" ] || fail "the first frame is at order $first_order row $first_row, not 0 0"
stats=$(grey_stats 0)
read -r lo mean hi <<<"$stats"
[ "$hi" -le 8 ] || fail "the first frame is not black (values $lo..$hi): the opening fade starts at 0"
echo "ok   first frame black (values $lo..$hi)"
expect "flash at order 41 row 48" 41 48 247 255
expect "white at order 42 row 0" 42 0 247 255
expect "mid grey at order 42 row 8" 42 8 120 136
expect "black at order 42 row 16" 42 16 0 8

last=$(tail -n 1 "$table" | awk -F'\t' '{ print $3, $4 }')
[ "$last" = "42 49" ] || fail "the last frame is at order/row $last, not 42 49"
echo "ok   last frame at order 42 row 49"
frames=$(($(wc -l <"$table") - 1))
pngs=$(find "$out" -maxdepth 1 -name '*.png' | wc -l)
[ "$frames" -eq "$pngs" ] || fail "$frames frames in the table but $pngs PNG files"

finished=$(date +%s)
echo "whole_show_sanitized: $frames frames checked; build $((built - started)) s, capture $((captured - built)) s, checks $((finished - captured)) s"
