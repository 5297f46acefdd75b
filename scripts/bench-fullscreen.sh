#!/usr/bin/env bash
# Full-screen benchmark: how fast the show plays full screen on a 1920x1080 display without a
# 640x480 mode (the picture scaled up, and with --sharp drawn at the scaled size) against a
# window of the size it is drawn at, on an X server of its own (Xorg with its dummy video
# driver, or Xvfb). The sprites part, the heaviest, is played from its start with --no-vsync
# --print-fps; each case runs in turn within a round (A B C D, then again), and the ratios are
# taken within a round, so that other work on the machine weighs on both sides alike. Per case:
# the median of the frame rates printed once a second after the warm-up, and the CPU time per
# frame of the player (all its threads) and of the X server.
#   scripts/bench-fullscreen.sh [--rounds N] [--seconds S] [--warm-up S] [--start-order N]
#                               [--server xorg|xvfb] [--player PATH]... [BUILD_DIR]
#     --rounds N       rounds of the four cases (default 3)
#     --seconds S      length of each run (default 20)
#     --warm-up S      seconds left out at the start of each run: start-up, and the first
#                      second of the part, when the sprites are still far away (default 6)
#     --start-order N  music order to start at (default 26, the sprites part)
#     --server         xorg (default when run as root with the dummy driver installed) or xvfb
#     --player PATH    a 3ds-player to time (repeatable: each one runs its cases in every round,
#                      which compares two builds under the same load; default BUILD_DIR's)
#     BUILD_DIR        its bin/3ds-player and show/ (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds=3
seconds=20
warmup=6
start_order=26
server_kind=
players=()
while [ $# -gt 0 ]; do
  case $1 in
    --rounds) rounds=${2:?}; shift 2 ;;
    --seconds) seconds=${2:?}; shift 2 ;;
    --warm-up) warmup=${2:?}; shift 2 ;;
    --start-order) start_order=${2:?}; shift 2 ;;
    --server) server_kind=${2:?}; shift 2 ;;
    --player) players+=("${2:?}"); shift 2 ;;
    -*) echo "bench-fullscreen: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
build=${1:-build}
[ ${#players[@]} -gt 0 ] || players=("$build/bin/3ds-player")
show=$build/show
for p in "${players[@]}"; do [ -x "$p" ] || { echo "bench-fullscreen: $p is not built" >&2; exit 1; }; done
[ -f "$show/m3_2.xm" ] || { echo "bench-fullscreen: no default show in $show" >&2; exit 1; }
[ "$warmup" -lt "$seconds" ] || { echo "bench-fullscreen: the warm-up must be shorter than a run" >&2; exit 2; }
if [ -z "$server_kind" ]; then
  if [ "$(id -u)" -eq 0 ] && command -v Xorg >/dev/null && [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]; then
    server_kind=xorg
  else
    server_kind=xvfb
  fi
fi

work=$(mktemp -d)
server=
playing=
cleanup() {
  for pid in $playing $server; do kill -9 "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# A 1920x1080 screen without a 640x480 mode: Xorg's monitor range leaves 640x480 at 60 Hz out
# (it needs a horizontal frequency of 31.5 kHz); Xvfb offers its screen size only.
case $server_kind in
  xorg)
    bash scripts/xorg-dummy-conf.sh "$work/xorg.conf"
    Xorg -displayfd 3 -config "$work/xorg.conf" -noreset -nolisten tcp -logfile "$work/xorg.log" \
      3>"$work/display" >"$work/server.out" 2>&1 &
    ;;
  xvfb)
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >"$work/server.out" 2>&1 &
    ;;
  *) echo "bench-fullscreen: --server is xorg or xvfb" >&2; exit 2 ;;
esac
server=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 $server 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/server.out" >&2; echo "bench-fullscreen: the X server did not start" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
export SDL_AUDIODRIVER=dummy
ticks=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }

cases=(window640 scaled sharp window1440)
options_for() {
  case $1 in
    window640) echo "--windowed" ;;
    scaled) echo "" ;;
    sharp) echo "--sharp" ;;
    window1440) echo "--window-size 1440x1080" ;;
  esac
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "server: $server_kind at 1920x1080 without 640x480; show: $show from order $start_order;" \
  "${rounds} rounds of ${seconds} s runs, the first ${warmup} s left out"
printf '%-5s %-3s %-10s %8s %11s %11s %11s\n' round run case "fps" "player ms/f" "server ms/f" load
results=$work/results
: >"$results"

# run ROUND PLAYER_INDEX CASE: one run; appends "round player case fps player_ms server_ms".
# Returns 1 when the player ended before the run was over (something else on the machine may
# stop it); the caller runs the case again.
run() {
  local round=$1 index=$2 name=$3 player=${players[$2]} log=$work/run.log
  local load p0 s0 p1 s1 fps frames
  load=$(cut -d' ' -f1 /proc/loadavg)
  # shellcheck disable=SC2046
  "$player" --data "$show" --no-vsync --print-fps --start-order "$start_order" $(options_for "$name") \
    2>"$log" &
  playing=$!
  sleep "$warmup"
  p0=$(cpu_ticks $playing)
  s0=$(cpu_ticks $server)
  local since
  since=$(grep -c ' fps at order' "$log" || true)
  sleep $((seconds - warmup))
  p1=$(cpu_ticks $playing)
  s1=$(cpu_ticks $server)
  if ! kill -INT $playing 2>/dev/null; then
    wait $playing 2>/dev/null || true
    playing=
    echo "round $round, run $((index + 1)), $name: the player ended early; its last words:" >&2
    tail -n 3 "$log" >&2
    return 1
  fi
  wait $playing 2>/dev/null || true
  playing=
  # The rates printed after the warm-up: their median, and their sum for the frame count
  # (each covers about a second).
  read -r fps frames < <(sed -n 's/.*: \([0-9.]*\) fps at order.*/\1/p' "$log" | tail -n +$((since + 1)) | sort -g |
    awk '{ v[NR] = $1; s += $1 } END { if (NR == 0) { print 0, 0; exit }
           m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, s }')
  if [ "${frames%.*}" -le 0 ]; then
    cat "$log" >&2
    echo "bench-fullscreen: no frame rate was printed for $name" >&2
    exit 1
  fi
  awk -v r="$round" -v i="$index" -v n="$name" -v f="$fps" -v fr="$frames" -v dp=$((p1 - p0)) -v ds=$((s1 - s0)) \
    -v t="$ticks" -v l="$load" 'BEGIN {
      pm = 1000 * dp / t / fr; sm = 1000 * ds / t / fr
      printf "%-5d %-3d %-10s %8.1f %11.1f %11.1f %11s\n", r, i + 1, n, f, pm, sm, l > "/dev/stderr"
      printf "%d %d %s %.2f %.2f %.2f\n", r, i, n, f, pm, sm }' >>"$results"
}

for round in $(seq 1 "$rounds"); do
  for name in "${cases[@]}"; do
    for index in "${!players[@]}"; do
      run "$round" "$index" "$name" || run "$round" "$index" "$name" ||
        { echo "bench-fullscreen: $name ended early twice" >&2; exit 1; }
    done
  done
done 2>&1

echo
echo "medians over the rounds (ratios taken within each round); load average now $(cut -d' ' -f1-3 /proc/loadavg)"
for index in "${!players[@]}"; do
  echo "run $((index + 1)): ${players[$index]}"
  awk -v i="$index" '
    function median(list, n,   k, j, t) {
      for (k = 2; k <= n; k++) for (j = k; j > 1 && list[j - 1] > list[j]; j--) { t = list[j]; list[j] = list[j - 1]; list[j - 1] = t }
      return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2 }
    $2 == i { fps[$1, $3] = $4; pm[$3, ++count[$3]] = $5; sm[$3, count[$3]] = $6; rounds[$1] = 1 }
    END {
      nr = 0; for (r in rounds) { nr++; a[nr] = fps[r, "scaled"] / fps[r, "window640"]; b[nr] = fps[r, "sharp"] / fps[r, "window1440"] }
      split("window640 scaled sharp window1440", names, " ")
      for (c = 1; c <= 4; c++) {
        n = names[c]; k = 0; delete v; delete p; delete s
        for (r in rounds) v[++k] = fps[r, n]
        for (j = 1; j <= count[n]; j++) { p[j] = pm[n, j]; s[j] = sm[n, j] }
        printf "  %-10s %7.1f fps   player %6.1f ms/frame   X server %5.1f ms/frame\n", n, median(v, k), median(p, count[n]), median(s, count[n])
      }
      printf "  full screen scaled / 640x480 window:   %.2f\n", median(a, nr)
      printf "  full screen --sharp / 1440x1080 window: %.2f\n", median(b, nr)
    }' "$results"
done
