#!/usr/bin/env bash
# The installed programs, as a desktop and a file manager use them. Each case installs the build
# into a prefix of its own (`cmake --install BUILD --prefix TMP`, a path with a space in it).
#   install_test.sh layout     BUILD PROBE CORPUS MAN_PAGES
#       every file in place; the desktop file passes desktop-file-validate and opens image/x-3ds;
#       the manual pages (when MAN_PAGES is ON) are gzip'd pages of each program's options.
#   install_test.sh thumbnails BUILD PROBE CORPUS MAN_PAGES
#       the thumbnailer's Exec line, run as a file manager runs it (its fields substituted into
#       the split line, no shell), on every .3ds file of CORPUS/3ds copied under names with
#       spaces, and on a relative name starting with '-': each file the viewer reads gives a PNG
#       no larger than the size asked that shows something, with an alpha channel, clear at its
#       corners (the file manager's background shows around the model); each file it refuses
#       gives a non-zero exit and no output file.
#   install_test.sh show       BUILD PROBE CORPUS MAN_PAGES
#       the installed player, started from a directory without a show, finds the installed
#       default show and captures from it.
#   install_test.sh menu       BUILD PROBE CORPUS MAN_PAGES
#       the show's own menu entry: 3ds-player.desktop passes desktop-file-validate, is named
#       "3DS Player", has its installed icon and its Exec line starts the player full screen
#       (run without a display: it gets as far as opening the screen, exit 1); the AppStream
#       metadata of both programs passes `appstreamcli validate`, names an installed desktop
#       file and screenshots the source tree holds (packaging/screenshots/) as PNG pictures.
#   install_test.sh deb        BUILD PROBE CORPUS MAN_PAGES
#       `cpack -G DEB` makes 3ds-player_*.deb holding the installed files, with its Depends.
set -u
mode=$1 build=$2 probe=$3 corpus=$4 man_pages=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL $*" >&2
    failures=$((failures + 1))
}

prefix="$work/pre fix"
install_prefix() {
    if ! cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
        cat "$work/install.log" >&2
        echo "FAIL cmake --install $build --prefix $prefix" >&2
        exit 1
    fi
}

# run_exec LINE [CODE VALUE]...: runs an Exec line of a desktop or thumbnailer entry as the
# desktop does: split at blanks (this test reads no quoting), each %CODE replaced by its VALUE in
# one pass inside each word (a value with spaces or '%' stays one argument, as it is), %% by %,
# a word that is %F alone by every VALUE given for F (one argument each), and run without a shell.
run_exec() {
    local line=$1 word out code value args=() i j
    shift
    case $line in
    *\"* | *\'* | *\\*) echo "FAIL the Exec line needs quoting rules this test does not read: $line" >&2; return 99 ;;
    esac
    set -f
    for word in $line; do
        if [ "$word" = %F ]; then
            for ((i = 1; i < $#; i += 2)); do
                [ "${!i}" = F ] && { j=$((i + 1)); args+=("${!j}"); }
            done
            continue
        fi
        out=
        while [[ $word == *%* ]]; do
            out+=${word%%\%*}
            word=${word#*%}
            code=${word:0:1} word=${word:1} value=
            [ "$code" = % ] && value=%
            for ((i = 1; i < $#; i += 2)); do
                [ "${!i}" = "$code" ] && { j=$((i + 1)); value=${!j}; }
            done
            out+=$value
        done
        args+=("$out$word")
    done
    set +f
    "${args[@]}"
}

case $mode in
layout)
    install_prefix
    for f in bin/3ds-player bin/3ds-view bin/3ds-inspect share/3ds-player/show/m3_2.xm \
             share/3ds-player/show/test.3ds share/applications/3ds-view.desktop \
             share/thumbnailers/3ds-view.thumbnailer share/icons/hicolor/scalable/apps/3ds-view.svg; do
        [ -f "$prefix/$f" ] || fail "missing $f"
    done
    for f in showgen 3ds-bench; do
        [ ! -e "$prefix/bin/$f" ] || fail "bin/$f is installed: it is a tool for working on the project"
    done
    [ -x "$prefix/bin/3ds-view" ] || fail "bin/3ds-view is not executable"
    desktop="$prefix/share/applications/3ds-view.desktop"
    if ! command -v desktop-file-validate >/dev/null; then
        fail "desktop-file-validate is missing (desktop-file-utils; scripts/install-deps.sh installs it)"
    elif ! desktop-file-validate "$desktop"; then
        fail "desktop-file-validate $desktop"
    fi
    grep -qx 'MimeType=image/x-3ds;' "$desktop" || fail "the desktop file does not open image/x-3ds"
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    # Several files selected and opened together: the viewer steps through them.
    case " $exec_line " in *" %F "*) ;; *) fail "the desktop Exec ($exec_line) does not take several files (%F)" ;; esac
    # Opening files from the desktop: the Exec line with relative names starting with '-', run
    # without a display: the files are taken as files (a name taken as an option would exit 2),
    # then the window cannot open (exit 1).
    cp -- "$prefix/share/3ds-player/show/test.3ds" "$work/-dash model.3ds"
    cp -- "$prefix/share/3ds-player/show/test.3ds" "$work/-second model.3ds"
    for opened in 1 2; do
        files=(F "-dash model.3ds")
        [ $opened -eq 2 ] && files+=(F "-second model.3ds")
        (cd "$work" && unset DISPLAY WAYLAND_DISPLAY && PATH="$prefix/bin:$PATH" &&
            run_exec "$exec_line" "${files[@]}") >/dev/null 2>"$work/stderr"
        status=$?
        [ $status -eq 1 ] || fail "the desktop Exec ($exec_line) on $opened file(s): exit $status (want 1): $(cat "$work/stderr")"
    done
    if [ "$man_pages" = ON ]; then
        for program in 3ds-player 3ds-view 3ds-inspect; do
            page="$prefix/share/man/man1/$program.1.gz"
            if ! gzip -t "$page" 2>/dev/null; then
                fail "$page is missing or not gzip'd"
                continue
            fi
            gzip -dc "$page" >"$work/page"
            grep -q "^\.TH \"\?$(echo "$program" | tr a-z A-Z)\"\? \"\?1" "$work/page" || fail "$page has no .TH header"
            grep -q -- 'size' "$work/page" || fail "$page does not list the options"
        done
        gzip -dc "$prefix/share/man/man1/3ds-view.1.gz" | grep -q -- 'thumbnail' ||
            fail "the 3ds-view page does not mention --thumbnail"
    fi
    ;;

thumbnails)
    install_prefix
    entry="$prefix/share/thumbnailers/3ds-view.thumbnailer"
    [ -f "$entry" ] || { echo "FAIL missing $entry" >&2; exit 1; }
    grep -qx 'MimeType=image/x-3ds;' "$entry" || fail "the thumbnailer does not take image/x-3ds"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    try_exec=$(sed -n 's/^TryExec=//p' "$entry")
    export PATH="$prefix/bin:$PATH"
    [ "$(command -v "$try_exec")" = "$prefix/bin/$try_exec" ] || fail "TryExec $try_exec is not the installed program"

    # run_entry SIZE INPUT OUTPUT: the Exec line with its fields replaced, in the current directory.
    run_entry() { run_exec "$exec_line" s "$1" i "$2" o "$3"; }

    # check NAME SIZE INPUT OUTPUT: runs the entry; a picture when the viewer reads INPUT,
    # nothing when it refuses it.
    good=0
    check() {
        local name=$1 size=$2 input=$3 output=$4 status started ended
        rm -f -- "$output"
        started=$(date +%s%N)
        run_entry "$size" "$input" "$output" 2>"$work/stderr"
        status=$?
        ended=$(date +%s%N)
        local ms=$(((ended - started) / 1000000))
        if [ $status -ne 0 ]; then
            if [ -e "$output" ]; then
                fail "$name: exit $status and an output file left"
                return
            fi
            # Only a file the viewer refuses may fail.
            3ds-view --still "$work/still.png" -- "$input" >/dev/null 2>&1
            local still=$?
            if [ $still -ne 2 ] || [ $status -ne 2 ]; then
                fail "$name: thumbnail exit $status, still exit $still (want 2 and 2): $(cat "$work/stderr")"
                return
            fi
            echo "ok   $name: refused (exit $status, ${ms} ms): $(head -n 1 "$work/stderr")"
            return
        fi
        local picture
        if ! picture=$("$probe" "$output"); then
            fail "$name: $output is not a PNG"
            return
        fi
        set -- $picture
        if [ "$1" -gt "$size" ] || [ "$2" -gt "$size" ]; then
            fail "$name: ${1}x$2 is larger than $size"
        elif [ "$3" -lt $(($1 * $2 / 50)) ]; then
            fail "$name: ${1}x$2 with $3 pixels apart from the background: blank"
        elif [ "$4" -ne 4 ]; then
            fail "$name: $4 channels: no alpha, the background is not clear"
        elif [ "$5" -ne 4 ]; then
            fail "$name: $5 of 4 corners clear: the background is not clear around the model"
        elif [ "$6" -lt $(($1 * $2 / 50)) ]; then
            fail "$name: ${1}x$2 with $6 pixels at least half covered: the model is too faint"
        else
            good=$((good + 1))
            printf '%s\t%s\n' "$(stat -c %s -- "$input")" "$input" >>"$work/good.list"
            echo "ok   $name: ${1}x$2, $3 pixels drawn, $6 mostly covered, clear corners, ${ms} ms"
        fi
    }

    models="$work/my models"
    out="$work/thumb nails"
    mkdir -p "$models" "$out"
    cp -- "$corpus"/3ds/* "$models"/ 2>/dev/null
    count=0
    for input in "$models"/*; do
        case ${input,,} in *.3ds) ;; *) continue ;; esac
        name=$(basename "$input")
        spaced="$models/a model ${name}"
        mv -- "$input" "$spaced"
        check "$name" 128 "$spaced" "$out/thumb ${name}.png"
        count=$((count + 1))
    done
    if [ $count -eq 0 ]; then
        echo "no .3ds files in $corpus/3ds: skipped"
        exit 77
    fi
    [ $good -ge $((count / 2)) ] || fail "only $good of $count files gave a thumbnail"

    # The largest file at the other sizes file managers ask for, and a relative input and
    # output whose names start with '-' (never taken as options).
    largest=$(sort -rn "$work/good.list" | head -n 1 | cut -f 2-)
    for size in 32 256 512; do
        check "largest at $size" $size "$largest" "$out/large $size.png"
    done
    cp -- "$largest" "$models/-dash 100%s model.3ds"
    cd "$models" || exit 1
    check "leading dash" 128 "-dash 100%s model.3ds" "-dash %i thumb.png"
    cd - >/dev/null || exit 1
    [ -f "$models/-dash %i thumb.png" ] || fail "leading dash: no '-dash %i thumb.png'"

    # Files that are not whole 3D Studio files: refused, nothing written.
    head -c 100 "$largest" >"$models/cut short.3ds"
    printf 'not a scene\n' >"$models/text.3ds"
    for bad in "cut short.3ds" "text.3ds"; do
        rm -f "$out/bad.png"
        run_entry 128 "$models/$bad" "$out/bad.png" 2>"$work/stderr"
        status=$?
        if [ $status -eq 0 ] || [ -e "$out/bad.png" ]; then
            fail "$bad: exit $status$([ -e "$out/bad.png" ] && echo ', an output file written')"
        else
            echo "ok   $bad: exit $status, $(head -n 1 "$work/stderr")"
        fi
    done
    # A size that is not one.
    for size in 0 -5 12x 99999; do
        run_entry "$size" "$largest" "$out/bad.png" 2>/dev/null
        status=$?
        [ $status -eq 2 ] && [ ! -e "$out/bad.png" ] || fail "size $size: exit $status (want 2, nothing written)"
    done
    ;;

show)
    install_prefix
    mkdir "$work/elsewhere"
    cd "$work/elsewhere" || exit 1
    SDL_AUDIODRIVER=dummy "$prefix/bin/3ds-player" --capture frames/ --to-order 1 --size 64x48 --fps 5 \
        >/dev/null 2>"$work/stderr"
    status=$?
    shown="$prefix/share/3ds-player/show"
    if [ $status -ne 0 ]; then
        fail "the installed player's capture: exit $status: $(cat "$work/stderr")"
    elif ! grep -qF "show data from $shown" "$work/stderr"; then
        fail "the installed player did not take the installed show: $(head -n 3 "$work/stderr")"
    elif [ ! -f frames/000000.png ]; then
        fail "the installed player's capture wrote no frame"
    else
        echo "ok   installed player: $(grep -F 'show data from' "$work/stderr"), $(ls frames | grep -c png) frames"
    fi
    ;;

menu)
    install_prefix
    desktop="$prefix/share/applications/3ds-player.desktop"
    [ -f "$desktop" ] || { echo "FAIL missing share/applications/3ds-player.desktop" >&2; exit 1; }
    if ! command -v desktop-file-validate >/dev/null; then
        fail "desktop-file-validate is missing (desktop-file-utils; scripts/install-deps.sh installs it)"
    elif ! desktop-file-validate "$desktop"; then
        fail "desktop-file-validate $desktop"
    fi
    grep -qx 'Name=3DS Player' "$desktop" || fail "the menu entry is not named \"3DS Player\""
    icon=$(sed -n 's/^Icon=//p' "$desktop")
    [ -f "$prefix/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "the menu entry's icon $icon is not installed"
    [ "$icon" != 3ds-view ] || fail "the show's menu entry has the viewer's icon"
    exec_line=$(sed -n 's/^Exec=//p' "$desktop")
    case " $exec_line " in *" --fullscreen "*) ;; *) fail "the menu entry ($exec_line) does not play full screen" ;; esac
    (cd "$work" && unset DISPLAY WAYLAND_DISPLAY && PATH="$prefix/bin:$PATH" && run_exec "$exec_line") >/dev/null 2>"$work/stderr"
    status=$?
    [ $status -eq 1 ] && grep -q 'No display' "$work/stderr" ||
        fail "the menu entry's Exec ($exec_line) without a display: exit $status (want 1, no display): $(cat "$work/stderr")"
    screenshots="$(cd "$(dirname "$0")/../../packaging/screenshots" && pwd)"
    set -- "$prefix"/share/metainfo/*.metainfo.xml
    [ $# -eq 2 ] && [ -f "$1" ] || fail "want 2 files in share/metainfo, found: $*"
    for metainfo in "$@"; do
        if ! command -v appstreamcli >/dev/null; then
            fail "appstreamcli is missing (appstream; scripts/install-deps.sh installs it)"
        elif ! appstreamcli validate --no-net --pedantic "$metainfo" >"$work/validate" 2>&1; then
            fail "appstreamcli validate $metainfo: $(cat "$work/validate")"
        fi
        id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
        [ "$(basename "$metainfo")" = "$id.metainfo.xml" ] || fail "$(basename "$metainfo") is not named for its id $id"
        launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$metainfo")
        [ -f "$prefix/share/applications/$launchable" ] || fail "$id launches $launchable, which is not installed"
        grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "$id has no content rating"
        shots=$(sed -n 's:.*<image>.*/screenshots/\([^<]*\)</image>.*:\1:p' "$metainfo")
        [ -n "$shots" ] || fail "$id has no screenshot"
        for shot in $shots; do
            [ "$(head -c 8 "$screenshots/$shot" 2>/dev/null | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
                fail "$id shows screenshots/$shot, which packaging/screenshots does not hold as a PNG"
        done
    done
    ;;

deb)
    for tool in cpack dpkg-deb dpkg-shlibdeps; do
        command -v $tool >/dev/null || { echo "FAIL $tool is missing (dpkg-dev)" >&2; exit 1; }
    done
    if ! cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1; then
        cat "$work/cpack.log" >&2
        echo "FAIL cpack -G DEB" >&2
        exit 1
    fi
    set -- "$work"/package/3ds-player_*.deb
    [ -f "$1" ] || { echo "FAIL no 3ds-player_*.deb in $(ls "$work/package")" >&2; exit 1; }
    deb=$1
    dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
    for f in ./usr/bin/3ds-player ./usr/bin/3ds-view ./usr/bin/3ds-inspect ./usr/share/3ds-player/show/m3_2.xm \
             ./usr/share/applications/3ds-view.desktop ./usr/share/thumbnailers/3ds-view.thumbnailer \
             ./usr/share/icons/hicolor/scalable/apps/3ds-view.svg ./usr/share/applications/3ds-player.desktop \
             ./usr/share/icons/hicolor/scalable/apps/3ds-player.svg \
             ./usr/share/metainfo/org.example.threeds_player.metainfo.xml \
             ./usr/share/metainfo/org.example.threeds_view.metainfo.xml; do
        grep -qxF "$f" "$work/contents" || fail "$(basename "$deb") lacks $f"
    done
    if [ "$man_pages" = ON ]; then
        for program in 3ds-player 3ds-view 3ds-inspect; do
            grep -qxF "./usr/share/man/man1/$program.1.gz" "$work/contents" || fail "$(basename "$deb") lacks the $program page"
        done
    fi
    depends=$(dpkg-deb -f "$deb" Depends)
    for lib in libc6 libstdc++6 libsdl2 libopenmpt libturbojpeg libdeflate libegl1 libgl1-mesa-dri; do
        case ", $depends" in *", $lib"*) ;; *) fail "Depends lacks $lib: $depends" ;; esac
    done
    [ "$(dpkg-deb -f "$deb" Package)" = 3ds-player ] || fail "the package is not named 3ds-player"
    echo "ok   $(basename "$deb"): $(wc -l <"$work/contents") entries; Depends: $depends"
    ;;

*)
    echo "install_test.sh: unknown case $mode" >&2
    exit 2
    ;;
esac
exit $((failures > 0))
