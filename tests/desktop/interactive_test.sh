#!/bin/sh
# The interactive mode on a virtual X display (Xvfb), driven with xdotool as a person would:
# Space holds the picture (two screen dumps a second apart are the same) and lets it go on;
# Right goes to the next order; s writes a PNG named by order and row; with --watch, touching a
# scene file reloads the show, and a scene file that no longer loads keeps the running show;
# f goes full screen and back.
# Usage: interactive_test.sh PLAYER SHOW_DIR
# Exit 77 (skipped) when Xvfb, xdotool or xwd is missing.
set -u
player=$1
show=$2

for tool in Xvfb xdotool xwd cmp; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed: skipped" >&2; exit 77; }
done

work=$(mktemp -d)
server=
playing=
cleanup() {
    [ -n "$playing" ] && kill $playing 2>/dev/null && wait $playing 2>/dev/null
    [ -n "$server" ] && kill $server 2>/dev/null && wait $server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- player's stderr:" >&2
    cat "$work/player.err" >&2 2>/dev/null
    exit 1
}

mkdir "$work/show"
cp "$show"/* "$work/show/"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.out" 2>&1 &
server=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.out" >&2; fail "Xvfb did not start"; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# Waits up to $2 seconds for a line of the player's stderr matching $1.
wait_for_line() {
    for _ in $(seq 1 $(($2 * 10))); do
        grep -q -- "$1" "$work/player.err" && return 0
        kill -0 $playing 2>/dev/null || fail "the player ended early"
        sleep 0.1
    done
    fail "no line \"$1\" within $2 seconds"
}
dump() { xwd -id "$window" -silent >"$1" 2>/dev/null || fail "cannot dump the window"; }
key() { xdotool windowfocus --sync "$window" key "$1"; }

# Run in the show's own directory, as its maker would: the screenshots land among the watched files.
cd "$work/show"
"$player" --interactive --watch --windowed 2>"$work/player.err" &
playing=$!
wait_for_line "^3ds-player: interactive:" 30
window=$(xdotool search --sync --onlyvisible --name '^3DS Player$' 2>/dev/null | head -n 1)
[ -n "$window" ] || fail "no window"
sleep 1

# Space holds the picture.
key space
wait_for_line "^3ds-player: paused at order" 5
sleep 0.5
dump "$work/a.xwd"
sleep 1
dump "$work/b.xwd"
cmp -s "$work/a.xwd" "$work/b.xwd" || fail "the picture moved while paused"

# Right goes to the next order, held; the screenshot is named by it.
paused_order=$(sed -n 's/^3ds-player: paused at order \([0-9]*\)$/\1/p' "$work/player.err" | tail -n 1)
next=$((paused_order + 1))
key Right
wait_for_line "^3ds-player: order $next (" 5
key s
name=$(printf 'shot-%02d-00.png' $next)
wait_for_line "^3ds-player: screenshot $name" 5
[ "$(head -c 8 "$name" | od -An -tx1 | tr -d ' \n')" = "89504e470d0a1a0a" ] || fail "$name is not a PNG"

# Space again lets it go on.
key space
wait_for_line "^3ds-player: playing at order $next" 5
dump "$work/c.xwd"
sleep 1
dump "$work/d.xwd"
cmp -s "$work/c.xwd" "$work/d.xwd" && fail "the picture stood still after Space resumed the show"

# A touched scene file reloads the show; one that no longer loads keeps it running. The reload
# of the scene touched after the screenshot shows that the watch has looked since the
# screenshot was written: it must be the only reload, a screenshot reloading nothing.
grep -q "reloaded" "$work/player.err" && fail "the show reloaded before any scene file changed"
touch "$work/show/csap.3ds"
wait_for_line "^3ds-player: reloaded .* (csap.3ds) at order" 10
grep -q "reloaded .*shot-" "$work/player.err" && fail "a screenshot reloaded the show"
[ "$(grep -c "reloaded" "$work/player.err")" -eq 1 ] || fail "more than the touched scene reloaded the show"
printf 'not a scene' >"$work/show/fold.3ds"
wait_for_line "^3ds-player: reload failed, the running show goes on: .*fold.3ds" 10
kill -0 $playing 2>/dev/null || fail "the player ended after a failed reload"

# f goes full screen and back to the window, the show going on.
key f
wait_for_line "^3ds-player: \(display\|full screen\)" 5
key f
for _ in $(seq 1 50); do
    [ "$(grep -c '^3ds-player: window 640x480' "$work/player.err")" -ge 2 ] && break
    sleep 0.1
done
[ "$(grep -c '^3ds-player: window 640x480' "$work/player.err")" -ge 2 ] || fail "f did not bring the window back"

key Escape
for _ in $(seq 1 100); do
    kill -0 $playing 2>/dev/null || break
    sleep 0.1
done
wait $playing
status=$?
playing=
[ $status -eq 0 ] || fail "Escape ended the player with $status"
echo "interactive: pause, seek, screenshot, resume, watch and reload checked"
