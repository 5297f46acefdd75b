#!/bin/sh
# Smoke tests of the player's real window path under a virtual X server.
#   player_smoke.sh end    PLAYER FIXTURE_WRITER BUILD_DIR
#       plays from order 42: the show must end by itself with exit code 0.
#   player_smoke.sh signal PLAYER FIXTURE_WRITER BUILD_DIR
#       plays from order 0 and gets SIGTERM: the player must leave through its shut-down
#       (it says so on stderr) with exit code 143.
# The show is the generated default show when it is built, else the fixture show.
mode=$1
player=$2
writer=$3
build=$4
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
    # timeout only guards against a hang.
    timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" "$player" --windowed --start-order 42 --data "$data"
    status=$?
    echo "3ds-player exited with $status (data: $data)"
    exit $status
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
    DISPLAY=":$(cat "$work/display")" "$player" --windowed --data "$data" 2>"$work/stderr" &
    pid=$!
    sleep 3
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
