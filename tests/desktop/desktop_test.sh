#!/bin/sh
# The player full screen and windowed on a real X server: Xorg with its dummy video driver,
# started and stopped here for each case, with or without a window manager (openbox). The
# player is driven with xdotool, the screen read with xwd and xwd_probe, the mode with xrandr.
#   desktop_test.sh CASE PLAYER XWD_PROBE DATA_DIR
# (PLAYER is fullscreen_toggle for the toggle cases, which need no DATA_DIR.)
# Cases:
#   switch-escape  the display offers 640x480: it is switched, the picture is at the top-left
#                  corner; Escape gives the desktop its mode back and the player exits with 0.
#   switch-sigint  the same, ended by SIGINT (exit 130).
#   switch-close   the same, ended by closing the window through the window manager (exit 0).
#   switch-nowm    the same without a window manager, ended by Escape.
#   scaled         no 640x480 mode: the desktop keeps 1920x1080 and the picture fills the
#                  centred 4:3 area, black bars left and right; with openbox.
#   scaled-sharp   the same with --sharp, without a window manager.
#   window-size    --window-size 1280x960 gives a window with that client size.
#   toggle-switch  a window of 800x600 switched to full screen on a display that offers
#                  640x480: switched as in switch-*; switched back, the desktop has its mode
#                  again and the window its 800x600.
#   toggle-scaled  a window opened full screen on a display without 640x480, scaled as in
#                  scaled; switched to a window (800x600, its window size), full screen again
#                  and back again.
#                  Each switch is reported by a resize at the new client size.
# Exit 77 (skipped) when Xorg or its dummy driver, xdotool, xwd or xrandr is missing, or when
# not run as root (Xorg takes a -config path only from root).
case_name=$1
player=$2
probe=$3
data=$4

for tool in Xorg xdotool xwd xrandr; do
    command -v $tool >/dev/null 2>&1 || { echo "$tool is not installed: skipped" >&2; exit 77; }
done
if ! ls /usr/lib/xorg/modules/drivers/dummy_drv.so >/dev/null 2>&1; then
    echo "Xorg's dummy driver is not installed: skipped" >&2
    exit 77
fi
[ "$(id -u)" -eq 0 ] || { echo "Xorg needs root for a private config: skipped" >&2; exit 77; }
case $case_name in
toggle-*) ;;
*) [ -f "$data/m3_2.xm" ] || { echo "no generated show in $data: skipped" >&2; exit 77; } ;;
esac

work=$(mktemp -d)
server=
wm=
playing=
cleanup() {
    for pid in $playing $wm $server; do kill -9 "$pid" 2>/dev/null; done
    for pid in $playing $wm $server; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

fail() {
    echo "FAIL $case_name: $*" >&2
    [ -s "$work/player.out" ] && { echo "-- player's stdout:" >&2; cat "$work/player.out" >&2; }
    [ -s "$work/player.err" ] && { echo "-- player's stderr:" >&2; cat "$work/player.err" >&2; }
    exit 1
}

# 640x480 is a mode of the server except in the cases where the player must scale to it.
with640=yes
case $case_name in scaled* | toggle-scaled) with640=no ;; esac
mode640=
[ $with640 = yes ] && mode640=--with-640x480
bash "$(dirname "$0")/../../scripts/xorg-dummy-conf.sh" "$work/xorg.conf" $mode640

# Xorg picks a free display number itself and writes it to fd 3.
Xorg -displayfd 3 -config "$work/xorg.conf" -noreset -nolisten tcp -logfile "$work/xorg.log" \
    3>"$work/display" >"$work/xorg.out" 2>&1 &
server=$!
for _ in $(seq 1 100); do
    [ -s "$work/display" ] && break
    kill -0 $server 2>/dev/null || break
    sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xorg.out" >&2; fail "Xorg did not start"; }
DISPLAY=":$(cat "$work/display")"
export DISPLAY
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

current_mode() { xrandr --current | sed -n 's/^[^ ]* connected \(primary \)\{0,1\}\([0-9]*x[0-9]*\)+.*/\2/p' | head -n 1; }
# "WIDTH HEIGHT LEFT TOP RIGHT BOTTOM SHARE" of the whole screen, or of the window $dump_window.
dump_window=
screen_probe() {
    if [ -n "$dump_window" ]; then
        xwd -id "$dump_window" -silent >"$work/screen.xwd" 2>/dev/null
    else
        xwd -root -silent >"$work/screen.xwd" 2>/dev/null
    fi && "$probe" "$work/screen.xwd"
}
# Waits up to $1 seconds until the lit box of the screen is what `check_box` accepts.
wait_for_picture() {
    for _ in $(seq 1 $(($1 * 4))); do
        kill -0 $playing 2>/dev/null || fail "the player ended early"
        box=$(screen_probe) && check_box $box && return 0
        sleep 0.25
    done
    fail "the picture did not appear as expected; last screen probe: $box (mode $(current_mode))"
}
# Waits up to $1 seconds for the player to end; sets status.
wait_for_exit() {
    for _ in $(seq 1 $(($1 * 10))); do
        if ! kill -0 $playing 2>/dev/null; then
            wait $playing
            status=$?
            playing=
            return 0
        fi
        sleep 0.1
    done
    fail "the player did not end within $1 seconds"
}
player_window() { xdotool search --sync --onlyvisible --name '^3DS Player$' 2>/dev/null | head -n 1; }
near() { [ "$1" -ge $(($2 - $3)) ] && [ "$1" -le $(($2 + $3)) ]; }
# Most of the box lit: the grey background, with the figure and the portraits over it.
mostly_lit() { awk -v share="$1" 'BEGIN { exit !(share >= 0.8) }'; }

[ "$(current_mode)" = 1920x1080 ] || fail "the desktop starts at $(current_mode), not 1920x1080"
usewm=yes
case $case_name in *-nowm | scaled-sharp) usewm=no ;; esac
if [ $usewm = yes ]; then
    command -v openbox >/dev/null 2>&1 || { echo "openbox is not installed: skipped" >&2; exit 77; }
    openbox --sm-disable >"$work/wm.out" 2>&1 &
    wm=$!
    sleep 1
fi

case $case_name in
toggle-*)
    # Commands go through a pipe the test keeps open on fd 4.
    mkfifo "$work/commands"
    options="--window 800x600"
    [ $case_name = toggle-scaled ] && options="$options --fullscreen"
    timeout 60 "$player" $options <"$work/commands" >"$work/player.out" 2>"$work/player.err" &
    playing=$!
    exec 4>"$work/commands"
    ;;
*)
    # The credits part clears its frames to grey from its first frame: the picture is lit edge
    # to edge at once.
    options="--start-order 34 --data $data"
    case $case_name in
    scaled-sharp) options="$options --sharp" ;;
    window-size) options="$options --window-size 1280x960" ;;
    esac
    timeout 60 "$player" $options 2>"$work/player.err" &
    playing=$!
    ;;
esac

# The toggle cases: sends a command and waits for its answer, which must be "ok".
sent_at=
send() {
    sent_at=$(wc -l <"$work/player.out")
    echo "$1" >&4
    answer=
    for _ in $(seq 1 50); do
        answer=$(tail -n +$((sent_at + 1)) "$work/player.out" | grep -m 1 "^$1 ")
        [ -n "$answer" ] && break
        sleep 0.1
    done
    [ "$answer" = "$1 ok" ] || fail "'$1' was answered with '${answer:-nothing}'"
}
# After a command: waits until the last resize reported since was to $1 (WIDTHxHEIGHT).
wait_for_report() {
    [ -n "$sent_at" ] || return 0
    for _ in $(seq 1 40); do
        reported=$(tail -n +$((sent_at + 1)) "$work/player.out" |
            sed -n 's/^resized state .* client \([0-9]*x[0-9]*\) .*/\1/p' | tail -n 1)
        [ "$reported" = "$1" ] && return 0
        sleep 0.25
    done
    fail "the last resize reported was to '${reported:-none}', not $1"
}
# Full screen, within $1 seconds: with the 640x480 mode the display is switched to it and the
# whole picture is at the top-left corner of the screen, where the switched mode shows it.
# Without, the desktop keeps 1920x1080 and the picture fills the 4:3 area of 1440x1080 in the
# middle, black bars of 240 columns left and right.
expect_fullscreen() {
    dump_window=
    if [ $with640 = yes ]; then
        check_box() { [ "$3" -eq 0 ] && [ "$4" -eq 0 ] && [ "$5" -eq 640 ] && [ "$6" -eq 480 ] && mostly_lit "$7"; }
        wait_for_picture $1
        [ "$(current_mode)" = 640x480 ] || fail "the display runs $(current_mode), not 640x480"
        wait_for_report 640x480
    else
        check_box() { near "$3" 240 1 && [ "$4" -eq 0 ] && near "$5" 1680 1 && [ "$6" -eq 1080 ] && mostly_lit "$7"; }
        wait_for_picture $1
        [ "$(current_mode)" = 1920x1080 ] || fail "the display mode was changed to $(current_mode)"
        wait_for_report 1920x1080
    fi
}
# A window with a client area of $1x$2 (within $3 seconds) drawn over all of it, on the
# desktop's own mode.
expect_window() {
    window=$(player_window)
    [ -n "$window" ] || fail "no window named 3DS Player"
    for _ in $(seq 1 $(($3 * 4))); do
        geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
        [ "$geometry" = "$1x$2" ] && break
        sleep 0.25
    done
    [ "$geometry" = "$1x$2" ] || fail "the window's client size is $geometry, not $1x$2"
    dump_window=$window
    check_box() { [ "$1" -eq $want_width ] && [ "$2" -eq $want_height ] && [ "$3" -eq 0 ] && [ "$4" -eq 0 ] &&
        [ "$5" -eq $want_width ] && [ "$6" -eq $want_height ] && mostly_lit "$7"; }
    want_width=$1
    want_height=$2
    wait_for_picture $3
    [ "$(current_mode)" = 1920x1080 ] || fail "the desktop's mode was not restored: $(current_mode)"
    wait_for_report "$1x$2"
}

case $case_name in
switch-*)
    expect_fullscreen 30
    case $case_name in
    switch-sigint) kill -INT $playing; want=130 ;;
    switch-close)
        # The window manager closes the window that has the focus; on a busy machine the key can
        # come before it has given the player's window the focus, so the window is activated
        # and the key pressed again, every 3 s, until the player ends.
        for _ in 1 2 3 4; do
            [ -n "$window" ] && xdotool windowactivate "$window" 2>/dev/null
            xdotool key --clearmodifiers alt+F4
            for _ in $(seq 1 30); do
                kill -0 $playing 2>/dev/null || break 2
                sleep 0.1
            done
        done
        want=0
        ;;
    *)
        xdotool key Escape
        want=0
        ;;
    esac
    wait_for_exit 15
    [ $status -eq $want ] || fail "the player exited with $status, not $want"
    [ "$(current_mode)" = 1920x1080 ] || fail "the desktop's mode was not restored: $(current_mode)"
    ;;
scaled*)
    expect_fullscreen 30
    xdotool key Escape
    wait_for_exit 15
    [ $status -eq 0 ] || fail "the player exited with $status"
    ;;
window-size)
    expect_window 1280 960 30
    xdotool windowfocus --sync "$window" key Escape
    wait_for_exit 15
    [ $status -eq 0 ] || fail "the player exited with $status"
    ;;
toggle-switch)
    expect_window 800 600 20
    send on
    expect_fullscreen 20
    send off
    expect_window 800 600 20
    ;;
toggle-scaled)
    expect_fullscreen 20
    send off
    expect_window 800 600 20
    send on
    expect_fullscreen 20
    send off
    expect_window 800 600 20
    ;;
*)
    fail "unknown case"
    ;;
esac
case $case_name in
toggle-*)
    echo quit >&4
    wait_for_exit 15
    [ $status -eq 0 ] || fail "the toggle program exited with $status"
    ;;
esac
echo "ok   $case_name: $(head -n 2 "$work/player.err" | tail -n 1)"
