#!/bin/sh
# 3ds-view's window on a virtual X display (Xvfb), driven with xdotool as a person would: every
# key of the help changes what the window shows (title or picture) and, where it is a switch,
# gives the same picture back when pressed again; a drag turns, a middle drag pans and R resets;
# N and P step through the files given (a file and a folder); a file or a folder dropped on the
# window over the X drag-and-drop protocol opens; with --watch, touching the file or one of its maps reloads
# it; Escape quits with 0.
# Usage: view_window_test.sh 3DS_VIEW XDND_DROP SHOW_DIR
# Exit 77 (skipped) when Xvfb, xdotool or xwd is missing, or without the generated show; also
# when openbox is missing, after everything but the full screen has been checked.
set -u
view=$1
drop=$2
show=$3

for tool in Xvfb xdotool xwd cmp; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed: skipped" >&2; exit 77; }
done
[ -f "$show/csap.3ds" ] || { echo "no generated show in $show: skipped" >&2; exit 77; }

work=$(mktemp -d)
server=
viewing=
wm=
cleanup() {
    [ -n "$viewing" ] && kill $viewing 2>/dev/null && wait $viewing 2>/dev/null
    [ -n "$wm" ] && kill $wm 2>/dev/null && wait $wm 2>/dev/null
    [ -n "$server" ] && kill $server 2>/dev/null && wait $server 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    echo "--- the viewer's stderr:" >&2
    cat "$work/view.err" >&2 2>/dev/null
    exit 1
}

mkdir "$work/a" "$work/b" "$work/c"
cp "$show"/*.jpg "$work/a/"
cp "$show/fold.3ds" "$work/a/"
cp "$show/csap.3ds" "$show/sceneir.3ds" "$work/b/"
cp "$show/astro0.3ds" "$work/c/"

Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.out" 2>&1 &
server=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.out" >&2; fail "Xvfb did not start"; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY

title() { xdotool getwindowname "$window" 2>/dev/null; }
# The waits below end as soon as what they wait for happens; their limits are stretched by this
# factor so that a machine busy with other work is not taken for a viewer that never answers.
slack=${VIEW_TEST_SLACK:-4}
# Waits up to $2 seconds (times the slack) for the title to match $1.
wait_for_title() {
    for _ in $(seq 1 $(($2 * 10 * slack))); do
        title | grep -q -- "$1" && return 0
        kill -0 $viewing 2>/dev/null || fail "the viewer ended early"
        sleep 0.1
    done
    fail "the title \"$(title)\" did not come to match \"$1\" within $2 seconds"
}
# Waits up to $2 seconds (times the slack) for $3 (default 1) lines of the viewer's stderr matching $1.
wait_for_lines() {
    for _ in $(seq 1 $(($2 * 10 * slack))); do
        [ "$(grep -c -- "$1" "$work/view.err")" -ge "${3:-1}" ] && return 0
        kill -0 $viewing 2>/dev/null || fail "the viewer ended early"
        sleep 0.1
    done
    fail "no line \"$1\" within $2 seconds"
}
# The window's picture into $1, once two dumps in a row agree (the key has been drawn).
dump() {
    xwd -id "$window" -silent >"$1.next" 2>/dev/null || fail "cannot dump the window"
    for _ in $(seq 1 $((30 * slack))); do
        sleep 0.15
        mv "$1.next" "$1"
        xwd -id "$window" -silent >"$1.next" 2>/dev/null || fail "cannot dump the window"
        cmp -s "$1" "$1.next" && return 0
    done
    fail "the picture does not settle"
}
key() { xdotool windowfocus --sync "$window" key "$1"; }
same() { cmp -s "$work/$1.xwd" "$work/$2.xwd"; }

"$view" "$work/a/fold.3ds" "$work/b" --watch --window-size 320x240 2>"$work/view.err" &
viewing=$!
window=
for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name '^3ds-view - ' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    kill -0 $viewing 2>/dev/null || fail "the viewer ended early"
    sleep 0.1
done
[ -n "$window" ] || fail "no window"
wait_for_title "^3ds-view - fold.3ds - frame " 10

# Space holds the picture; everything below is drawn paused.
key space
wait_for_title " - paused" 5
dump "$work/start.xwd"

# Switches: each changes the picture (the maps and the added lights where the first view shows
# any), and pressed again gives it back.
for pair in "g:grid" "a:axes" "h:help" "F1:help" "i:info" "o:outline" "t:maps?" "l:lights?"; do
    k=${pair%%:*}
    key "$k"
    dump "$work/on.xwd"
    case $pair in *\?) ;; *) same start on && fail "$k (${pair#*:}) did not change the picture" ;; esac
    key "$k"
    dump "$work/off.xwd"
    same start off || fail "$k (${pair#*:}) pressed again did not give the picture back"
done

# Brighter, then darker again.
key plus
dump "$work/bright.xwd"
same start bright && fail "+ did not brighten the picture"
key minus
dump "$work/back.xwd"
same start back || fail "- after + did not give the picture back"

# The pose and the up axis show in the title and in the picture; the cycle comes back to z.
key m
wait_for_title " - modelled" 5
key m
key u
wait_for_title " - up y" 5
dump "$work/up.xwd"
same start up && fail "u did not turn the model"
key u
wait_for_title " - up x" 5
key u
for _ in $(seq 1 20); do title | grep -q " - up " || break; sleep 0.1; done
title | grep -q " - up " && fail "u did not come back to z"

# A drag turns the model, a middle drag moves it across; R resets to the first view.
xdotool mousemove --window "$window" 160 120 mousedown 1 mousemove --window "$window" 220 140 mouseup 1
wait_for_title " - camera orbit" 5
dump "$work/turned.xwd"
key r
dump "$work/reset1.xwd"
same turned reset1 && fail "r did not reset the turned view"
xdotool mousemove --window "$window" 160 120 mousedown 2 mousemove --window "$window" 200 150 mouseup 2
dump "$work/panned.xwd"
same reset1 panned && fail "a middle drag did not move the view"
key r
dump "$work/reset2.xwd"
same reset1 reset2 || fail "r after a pan did not come back to the first view"

# N and P: the folder's files follow the file given, in name order, and P goes back.
key n
wait_for_title "^3ds-view - csap.3ds - " 10
key n
wait_for_title "^3ds-view - sceneir.3ds - " 10
key n
wait_for_title "^3ds-view - fold.3ds - " 10
key p
wait_for_title "^3ds-view - sceneir.3ds - " 10
key p
wait_for_title "^3ds-view - csap.3ds - " 10
key p
wait_for_title "^3ds-view - fold.3ds - " 10

# A file dropped on the window opens.
"$drop" "$window" "$work/c/astro0.3ds" || fail "the drop was not taken"
wait_for_title "^3ds-view - astro0.3ds - " 10
wait_for_lines "^3ds-view: file 2 of 4: .*astro0.3ds" 5
key p
wait_for_title "^3ds-view - fold.3ds - " 10
# A dropped folder opens its .3ds files.
"$drop" "$window" "$work/b" || fail "the folder's drop was not taken"
wait_for_lines "^3ds-view: file 2 of 6: .*b/csap.3ds" 10
key p
wait_for_title "^3ds-view - fold.3ds - " 10

# --watch: the shown file rewritten, or one of its maps, reloads it; another file does not. The
# watch has taken its first look when the title names the file, and again when it says it
# reloaded: a change made after either is seen.
touch "$work/a/fold.3ds"
wait_for_lines "^3ds-view: reloaded .*fold.3ds" 10 1
touch "$work/a/lava.jpg"
wait_for_lines "^3ds-view: reloaded .*fold.3ds" 10 2
printf 'other' >"$work/a/notes.txt"
# A version that no longer loads leaves the last one that did. Its message shows that the watch
# has looked since notes.txt was written: that must have reloaded nothing. (Which files the
# watch leaves out is checked one by one in view_watch_test.)
printf 'not a scene' >"$work/a/fold.3ds"
wait_for_lines "^3ds-view: .*fold.3ds: the last version that loaded stays" 10
[ "$(grep -c "^3ds-view: reloaded" "$work/view.err")" -eq 2 ] || fail "a file the scene does not use reloaded it"
title | grep -q "^3ds-view - fold.3ds - frame " || fail "the failed reload lost the shown file"

# F: full screen over the whole display, and back to the window's size (a window manager does
# it: openbox, when there is one).
size() { xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/^ *Geometry: //p'; }
wait_for_size() {
    for _ in $(seq 1 50); do
        [ "$(size)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the window is $(size), not $1, after $2"
}
fullscreen_checked=0
if command -v openbox >/dev/null 2>&1; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    key f
    wait_for_size 800x600 "f"
    key f
    wait_for_size 320x240 "f pressed again"
    fullscreen_checked=1
fi

key Escape
for _ in $(seq 1 100); do
    kill -0 $viewing 2>/dev/null || break
    sleep 0.1
done
wait $viewing
status=$?
viewing=
[ $status -eq 0 ] || fail "Escape ended the viewer with $status"
if [ $fullscreen_checked -eq 0 ]; then
    # Everything else was checked; without the full screen the test is not whole.
    echo "openbox is not installed: full screen not checked: skipped" >&2
    exit 77
fi
echo "3ds-view window: switches, light level, pose, up axis, turn, pan, reset, files, drop, watch and full screen checked"
