#!/bin/sh
# Smoke tests of the player's real window path under a virtual X server.
#   player_smoke.sh end    PLAYER FIXTURE_WRITER BUILD_DIR
#       plays from order 42 (41 for the fixture show): the show must play and end by itself
#       with exit code 0.
#   player_smoke.sh signal PLAYER FIXTURE_WRITER BUILD_DIR
#       plays from order 0 and, once frames are shown, gets SIGTERM: the player must leave
#       through its shut-down (it says so on stderr) with exit code 143.
#   player_smoke.sh refusals PLAYER FIXTURE_WRITER BUILD_DIR
#       what the player refuses before any window opens: no music (1), a broken scene file (2),
#       a bad option (2), no display (1); each with a message naming the cause.
# The show is the generated default show when it is built, else the fixture show.
mode=$1
player=$2
writer=$3
build=$4

if [ "$mode" = refusals ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$writer" "$work/show" || exit 1
    failures=0
    # expect NAME CODE TEXT COMMAND...: COMMAND must exit with CODE and print TEXT on stderr.
    expect() {
        name=$1 code=$2 text=$3
        shift 3
        "$@" 2>"$work/stderr" >/dev/null
        status=$?
        if [ $status -ne "$code" ] || ! grep -qF -- "$text" "$work/stderr"; then
            echo "FAIL $name: exit $status (want $code), stderr:" >&2
            cat "$work/stderr" >&2
            failures=$((failures + 1))
        else
            echo "ok   $name: exit $status, $(head -n 1 "$work/stderr")"
        fi
    }
    expect "unknown option" 2 "--bogus" "$player" --bogus
    expect "bad start order" 2 "--start-order" "$player" --start-order twelve
    expect "missing data directory" 2 "--data" "$player" --data "$work/nowhere"
    cp -r "$work/show" "$work/silent" && rm "$work/silent/m3_2.xm"
    expect "missing module" 1 "m3_2.xm" "$player" --windowed --data "$work/silent"
    expect "start order past the end" 2 "--start-order 43" "$player" --windowed --start-order 43 --data "$work/show"
    cp -r "$work/show" "$work/sunless" && cp "$work/show/test.3ds" "$work/sunless/fold.3ds"
    expect "scene without Sun" 2 'fold.3ds: no node named "Sun"' "$player" --windowed --data "$work/sunless"
    cp -r "$work/show" "$work/cut" && head -c 100 "$work/show/csap.3ds" >"$work/cut/csap.3ds"
    expect "scene cut short" 2 "csap.3ds: " "$player" --windowed --data "$work/cut"
    expect "no display" 1 "--capture" env -u DISPLAY -u WAYLAND_DISPLAY SDL_AUDIODRIVER=dummy \
        "$player" --windowed --data "$work/show"
    exit $failures
fi
if [ -f "$build/show/m3_2.xm" ]; then
    data="$build/show"
else
    data="$build/fixture_show"
    "$writer" "$data" || exit 1
fi
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is not installed: the windowed smoke test cannot run" >&2
    exit 77
fi
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

case "$mode" in
end)
    # timeout only guards against a hang. The frame rate lines (once a second) show that the
    # show was played: a window opened, and frames were shown for a second and more before the
    # end, without going back before the first order. The fixture show's orders last 1.28 s,
    # too short for a line after the start-up: it plays from order 41.
    first=42
    [ "$data" = "$build/show" ] || first=41
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$player" --windowed --start-order $first --print-fps \
        --data "$data" 2>"$work/stderr"
    status=$?
    cat "$work/stderr"
    echo "3ds-player exited with $status (data: $data)"
    [ $status -eq 0 ] || exit 1
    grep -q "^3ds-player: window [0-9]*x[0-9]*" "$work/stderr" || { echo "FAIL: no window was opened" >&2; exit 1; }
    grep -q "^3ds-player: [0-9.]* fps at order" "$work/stderr" ||
        { echo "FAIL: the show ended before a second of it had played" >&2; exit 1; }
    if sed -n 's/^3ds-player: [0-9.]* fps at order \([0-9]*\).*/\1/p' "$work/stderr" |
        awk -v first=$first '$1 < first || $1 > 42 { bad = 1 } END { exit !bad }'; then
        echo "FAIL: the show played an order outside $first..42" >&2
        exit 1
    fi
    ;;
signal)
    work=$(mktemp -d)
    trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
    Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
    server=$!
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        [ -s "$work/display" ] && break
        sleep 1
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    DISPLAY=":$(cat "$work/display")" "$player" --windowed --print-fps --data "$data" 2>"$work/stderr" &
    pid=$!
    # The signal comes while the show plays: once the first frame rate line says frames are
    # being shown (within a minute, however loaded the machine).
    for _ in $(seq 1 600); do
        grep -q "fps at order" "$work/stderr" && break
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    grep -q "fps at order" "$work/stderr" || { cat "$work/stderr"; echo "FAIL: the show did not play" >&2; exit 1; }
    kill -TERM $pid
    wait $pid
    status=$?
    cat "$work/stderr"
    echo "3ds-player exited with $status"
    [ $status -eq 143 ] && grep -q "stopped by SIGTERM" "$work/stderr"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
