#!/usr/bin/env bash
# End-to-end tests of vantorel.exe under Wine, on a virtual X display, with a
# scripted controller. Each test runs the program in a fresh working directory
# and checks what a user and a log reader see: windows, pixels, texts, stdout,
# the score file and the exit code.
#
# usage: run_e2e.sh [--only NAME[,NAME...]] [--shots DIR]
# Environment: VANTOREL_EXE, E2E_TOOLS, VJOY_SO, E2E_OUT (defaults under build/).
set -u

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
: "${E2E_OUT:=$ROOT/build/e2e-run}"
ONLY=""
SHOTS="$E2E_OUT/shots"
while [ $# -gt 0 ]; do
    case "$1" in
    --only) ONLY=$2; shift 2 ;;
    --shots) SHOTS=$2; shift 2 ;;
    *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
export E2E_OUT
mkdir -p "$E2E_OUT" "$SHOTS"
# shellcheck source=lib.sh
. "$HERE/lib.sh"

for f in "$VANTOREL_EXE" "$E2E_TOOLS/vdriver.exe" "$VJOY_SO"; do
    if ! [ -e "$f" ]; then echo "missing $f" >&2; exit 2; fi
done

# The virtual pad's device line: what Wine's XInputGetCapabilities says of it
# follows its name (its battery Wine does not answer).
XINPUT_LINE="XInput Controller (user 0), Gamepad, force feedback"

CURRENT_TEST=""
selected() { [ -z "$ONLY" ] || [[ ",$ONLY," == *",$1,"* ]]; }

begin() {
    CURRENT_TEST=$1
    e2e_log "test $1"
}

# --- without a controller -------------------------------------------------

test_window() {
    begin window
    app_start "$E2E_OUT/window" || return
    local info
    info=$(driver info "$APP_HWND")
    check_eq "class" VantorelClass "$(value class "$info")"
    check_eq "title" Vantorel "$(value title "$info")"
    check_eq "client area" "800 700" "$(value client "$info")"
    check_eq "visible" 1 "$(value visible "$info")"
    app_close
    check_eq "nothing on stdout without a click" "" "$(cat "$APP_DIR/stdout.txt")"
    check_true "no score file without a test" test ! -e "$APP_DIR/top_scores.bin"
}

# The exe's resources as the PE holds them, read by MinGW's windres (no Wine needed), and what
# Wine makes of them: the manifest's per-monitor awareness, the icon in the caption it draws.
test_resources() {
    begin resources
    local rc version
    rc=$(x86_64-w64-mingw32-windres -i "$VANTOREL_EXE" -O rc 2>&1)
    # The one place the version is given: the project's version in CMake.
    version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$(dirname "$VANTOREL_EXE")/CMakeCache.txt")
    rc_has() { grep -qF -- "$1" <<<"$rc"; }
    check_true "a version in the build's CMake cache ($version)" [ -n "$version" ]
    check_true "manifest as RT_MANIFEST 1" rc_has '1 24 /* RT_MANIFEST */'
    check_true "manifest: per-monitor v2 awareness" rc_has '>PerMonitorV2, PerMonitor</dpiAwareness>'
    check_true "manifest: true/pm for older systems" rc_has '>true/pm</dpiAware>'
    check_true "manifest: Common Controls 6" rc_has 'name=""Microsoft.Windows.Common-Controls"" version=""6.0.0.0""'
    check_true "manifest: Windows 10 and 11" rc_has '<supportedOS Id=""{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}""/>'
    check_true "manifest: the project's version" rc_has "version=\"\"$version.0\"\""
    check_true "version resource 1" rc_has '1 VERSIONINFO'
    check_true "FILEVERSION from the project's version" rc_has " FILEVERSION ${version//./, }, 0"
    check_true "PRODUCTVERSION from the project's version" rc_has " PRODUCTVERSION ${version//./, }, 0"
    check_true "FileVersion text" rc_has "VALUE \"FileVersion\", \"$version\""
    check_true "ProductVersion text" rc_has "VALUE \"ProductVersion\", \"$version\""
    check_true "ProductName Vantorel" rc_has 'VALUE "ProductName", "Vantorel"'
    check_true "a FileDescription" grep -qE 'VALUE "FileDescription", "[^"]+"' <<<"$rc"
    check_true "LegalCopyright names the project" grep -qE 'VALUE "LegalCopyright", "[^"]*Vantorel project"' <<<"$rc"
    check_true "icon group 1" rc_has '1 14 /* RT_GROUP_ICON */'
    # windres lists each image's width and height as octal escapes (256 is written as 0).
    local entry
    for entry in '16:\020\020' '32:\040\040' '48:\060\060' '256:\000\000'; do
        check_true "a ${entry%%:*} px icon" rc_has "\"${entry#*:}\\000\\000\", 1, 32,"
    done

    app_start "$E2E_OUT/resources" || return
    local dpi
    dpi=$(driver dpi "$APP_HWND")
    check_eq "the manifest makes the window per-monitor DPI aware" 2 "$(value awareness "$dpi")"
    check_eq "at 96 DPI" 96 "$(value dpi "$dpi")"
    # Wine draws the caption, with the class's small icon at its left: its red tile shows.
    screen_shot "$SHOTS/resources-frame.png"
    local red
    red=$(convert "$SHOTS/resources-frame.png" -crop 40x40+0+0 +repage txt:- 2>/dev/null | grep -ci '#E22822')
    check_true "the caption shows the program's icon ($red red pixels)" [ "${red:-0}" -ge 9 ]
    app_close
}

test_splash() {
    begin splash
    app_start "$E2E_OUT/splash" || return
    sleep 0.5
    local h=$APP_HWND
    driver shot "$h" "$SHOTS/splash.ppm" >/dev/null
    convert "$SHOTS/splash.ppm" "$SHOTS/splash.png" 2>/dev/null
    screen_shot "$SHOTS/splash-screen.png"

    # Grey everywhere but in the two text bands; the title's cell is 48 px
    # centred in {-10, 350}, the notice's 32 px centred in {340, 700}.
    check_eq "background grey above the title" 116000 "$(value count "$(driver count "$h" 0 0 800 145 f0f0f0)")"
    check_eq "background grey between the lines" 247200 "$(value count "$(driver count "$h" 0 195 800 504 f0f0f0)")"
    check_eq "background grey below the notice" 131200 "$(value count "$(driver count "$h" 0 536 800 700 f0f0f0)")"
    local title notice
    title=$(driver dark "$h" 0 0 800 350)
    notice=$(driver dark "$h" 0 340 800 700)
    check_true "dark text pixels in the title rectangle" [ "$(value dark "$title")" -gt 500 ]
    check_true "dark text pixels in the notice rectangle" [ "$(value dark "$notice")" -gt 300 ]
    # shellcheck disable=SC2086
    set -- $(value box "$title") 0 0 0 0
    check_true "title centred ($*)" in_range $(($1 + $3 - 800)) -6 6
    check_true "title within its 48 px line" in_range "$2" 140 200
    check_true "title within its 48 px line" in_range "$4" 140 200
    # shellcheck disable=SC2086
    set -- $(value box "$notice") 0 0 0 0
    check_true "notice centred ($*)" in_range $(($1 + $3 - 800)) -6 6
    check_true "notice within its 32 px line" in_range "$2" 498 542
    check_true "notice within its 32 px line" in_range "$4" 498 542
    expect_text "title 'QZ Vantorel' in Arial 48 bold, centred" 0 -10 800 350 0 0 800 340 0x25 48 700 000000 \
        "QZ Vantorel"
    expect_text "notice line in Arial 32, centred" 0 340 800 700 0 350 800 700 0x25 32 400 000000 \
        "No controller found - connect one"
    app_close
}

test_mapping_window() {
    begin mapping-window
    app_start "$E2E_OUT/mapping-window" || return
    local main_info
    main_info=$(driver info "$APP_HWND")
    driver key "$APP_HWND" M >/dev/null
    local out map
    out=$(driver find MappingWindow "Button Mappings" 10000)
    map=$(value hwnd "$out")
    if [ -z "$map" ]; then
        fail "M opens the Button Mappings window"
        app_close
        return
    fi
    pass "M opens the Button Mappings window"
    local mi
    mi=$(driver info "$map")
    # shellcheck disable=SC2086
    set -- $(value window "$main_info")
    local main_right=$3 main_top=$2
    # shellcheck disable=SC2086
    set -- $(value window "$mi")
    check_eq "10 px right of the main window's frame" $((main_right + 10)) "$1"
    check_eq "top-aligned with the main window" "$main_top" "$2"
    check_eq "outer size 400 by 300" "400 300" "$(($3 - $1)) $(($4 - $2))"
    check_eq "visible" 1 "$(value visible "$mi")"
    local id text
    for id in 1001:"Toggle Mappings" 1002:"Duplicate Input" 1003:"Swap Inputs"; do
        text=${id#*:}
        local c
        c=$(driver child "$map" "${id%%:*}")
        check_eq "button ${id%%:*} class, text and visibility" "Button $text 1" \
            "$(value class "$c") $(value text "$c") $(value visible "$c")"
    done
    check_eq "label reads OFF" OFF "$(value text "$(driver text "$map" 1006)")"
    check_eq "indicator red" ff0000 "$(value rgb "$(driver pixel "$map" 288 18)")"
    driver bmclick "$map" 1001 >/dev/null
    check_eq "Toggle Mappings: label reads ON" ON "$(value text "$(driver text "$map" 1006)")"
    if wait_for "green indicator" 3 pixel_is "$map" 288 18 00ff00; then
        pass "indicator green"
    else
        fail "indicator green: $(driver pixel "$map" 288 18)"
    fi
    driver bmclick "$map" 1001 >/dev/null
    check_eq "Toggle Mappings again: label reads OFF" OFF "$(value text "$(driver text "$map" 1006)")"
    driver close "$map" >/dev/null
    sleep 0.5
    mi=$(driver info "$map")
    check_eq "WM_CLOSE hides it, not destroys" "1 0" "$(value exists "$mi") $(value visible "$mi")"
    driver key "$APP_HWND" M >/dev/null
    if wait_for "shown again" 5 window_visible "$map"; then pass "M shows it again"; else fail "M shows it again"; fi
    check_eq "the same window" "$map" "$(value hwnd "$(driver find MappingWindow "Button Mappings" 1000)")"
    # 301 presses as fast as they can be posted: Wine holds each hide 2 s here (no window
    # manager), and the presses that wait meanwhile are taken together.
    driver key "$APP_HWND" M 301 >/dev/null
    if wait_for "hidden after 301 presses" 10 window_hidden "$map"; then pass "301 quick presses leave it hidden"; else fail "301 quick presses leave it hidden"; fi
    driver key "$APP_HWND" M >/dev/null
    if wait_for "shown after one more" 10 window_visible "$map"; then pass "and the next press shows it"; else fail "and the next press shows it"; fi
    app_close
}

# --- with the scripted controller -----------------------------------------

# The joystick that Wine makes of "joystick:12:2:1": BTN1..BTN12 (rows 0-11),
# AXIS48 and AXIS49 (12, 13), the hat's UP RIGHT DOWN LEFT (14-17).
test_hid_joystick() {
    begin hid-joystick
    services_start joystick:12:2:1 || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/hid-joystick" || return
    local n=18
    expect_tiles "at rest every tile white" $n "$(pattern $n)"
    expect_state_text $n "$(state_text $n)"
    # The virtual joystick as vjoy.c makes it: pid.codes' test vendor, product 7600.
    check_eq "Wine reports the joystick's IDs" "1209 7600" "$PAD_VID $PAD_PID"
    check_true "Wine reports the joystick's product name ($PAD_PRODUCT)" \
        [ "${PAD_PRODUCT#*Vantorel Test Joystick}" != "$PAD_PRODUCT" ]
    expect_device_text $n "$(pad_device_line)" 12 6
    driver shot "$APP_HWND" "$SHOTS/joystick.ppm" >/dev/null
    local b
    for b in $(seq 0 11); do
        pad "button 0 $b 1"
        expect_tiles "button $((b + 1)) lights BTN$((b + 1))" $n "$(pattern $n "$b")"
        expect_state_text $n "$(state_text $n "$b")"
        pad "button 0 $b 0"
    done
    expect_tiles "all buttons released" $n "$(pattern $n)"
    local dir row=14
    for dir in 1:UP 2:RIGHT 4:DOWN 8:LEFT; do
        pad "hat 0 0 ${dir%%:*}"
        expect_tiles "hat ${dir#*:} lights ${dir#*:}" $n "$(pattern $n $row)"
        row=$((row + 1))
    done
    pad "hat 0 0 0"
    expect_tiles "hat centred lights nothing" $n "$(pattern $n)"
    # Wine's joystick axes are signed 32-bit fields, -32768..32767, resting at 0:
    # either end lights the axis, the centre clears it.
    local axis end
    for axis in 0:12:X 1:13:Y; do
        local a=${axis%%:*} r=${axis#*:}
        r=${r%%:*}
        for end in 32767 -32768; do
            pad "axis 0 $a $end"
            expect_tiles "${axis##*:} at $end lights AXIS$((48 + a))" $n "$(pattern $n "$r")"
            pad "axis 0 $a 0"
            expect_tiles "${axis##*:} back at the centre clears it" $n "$(pattern $n)"
        done
    done
    pad "button 0 2 1" "hat 0 0 2"
    expect_tiles "a button and a hat direction together" $n "$(pattern $n 2 15)"
    expect_state_text $n "$(state_text $n 2 15)"
    screen_shot "$SHOTS/joystick-screen.png"
    pad "button 0 2 0" "hat 0 0 0"
    app_close
    check_eq "stdout names the controller, nothing more" "Controller: $(pad_device_line)" "$(test_stdout)"
    services_stop
}

# A stick is sprung to its centre: X pushed full left is the very first report
# the joystick sends after the program started, and it stays lit for as long as
# it is held. Wine answers the program's request for the current report at
# start-up (HidD_GetInputReport) with the stick centred; centred it is dark, and
# either end lights it again.
test_rest_first_report() {
    begin rest-first-report
    services_start joystick:12:2:1 || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/rest-first-report" || return
    local n=18
    expect_tiles "at rest every tile white" $n "$(pattern $n)"
    pad "axis 0 0 -32768"
    expect_tiles "X pushed full left as the very first report lights AXIS48" $n "$(pattern $n 12)"
    sleep 5
    expect_tiles_now "held five seconds as the first thing, still lit" $n "$(pattern $n 12)"
    pad "axis 0 0 0"
    expect_tiles_within 2 "X centred is dark within 2 s" $n "$(pattern $n)"
    pad "axis 0 0 -32768"
    expect_tiles "X pushed left again lights AXIS48" $n "$(pattern $n 12)"
    pad "axis 0 0 32767"
    expect_tiles "X pushed right lights AXIS48" $n "$(pattern $n 12)"
    pad "axis 0 0 0"
    expect_tiles "X centred again clears it" $n "$(pattern $n)"
    # Time at rest with no report keeps it dark.
    sleep 3
    expect_tiles "three quiet seconds later it is still dark" $n "$(pattern $n)"
    app_close
    check_eq "stdout names the controller, nothing more" "Controller: $(pad_device_line)" "$(test_stdout)"
    services_stop
}

# expect_tiles_now DESCRIPTION N PATTERN: the tiles show PATTERN at this look,
# without waiting for them to come to it.
expect_tiles_now() {
    local seen
    seen=$(tiles "$2")
    if [ "$seen" = "$3" ]; then pass "$1"; else fail "$1: expected $3, got $seen"; fi
}

# hold_stick ROW AXIS END SECONDS: pushes the axis to END, looks at the tiles at
# 0.3 s, 1.2 s, 3 s and 6 s of holding while those come before SECONDS, and just
# before it, lets go at SECONDS and looks how soon the tile is dark. The joystick
# reports only changes, so nothing arrives while the stick is held.
hold_stick() {
    local row=$1 axis=$2 end=$3 secs=$4 n=18 start at t
    pad "axis 0 $axis $end"
    start=$(date +%s%N)
    for at in 0.3 1.2 3 6 "$(awk -v s="$secs" 'BEGIN { print s - 0.2 }')"; do
        if [ "$(awk -v a="$at" -v s="$secs" 'BEGIN { print (a < s - 0.1 || a == s - 0.2) }')" != 1 ]; then continue; fi
        t=$(awk -v a="$at" -v s="$start" -v n="$(date +%s%N)" 'BEGIN { w = a - (n - s) / 1e9; print (w > 0 ? w : 0) }')
        sleep "$t"
        expect_tiles_now "AXIS$((48 + axis)) held at $end for ${at} s of ${secs} s is lit" $n "$(pattern $n "$row")"
    done
    t=$(awk -v s="$secs" -v st="$start" -v n="$(date +%s%N)" 'BEGIN { w = s - (n - st) / 1e9; print (w > 0 ? w : 0) }')
    sleep "$t"
    pad "axis 0 $axis 0"
    local let_go seen
    let_go=$(date +%s%N)
    seen=$(tiles $n)
    while [ "$seen" != "$(pattern $n)" ] && [ $(($(date +%s%N) - let_go)) -lt 2000000000 ]; do seen=$(tiles $n); done
    if [ "$seen" = "$(pattern $n)" ]; then
        pass "let go after ${secs} s, dark at the driver's first look ($((($(date +%s%N) - let_go) / 1000000)) ms after the report)"
    else
        fail "let go after ${secs} s: still $seen 2 s later"
    fi
}

# A stick held anywhere, for any time, after any time at rest, stays lit until
# it is let go, and is dark as soon as it is. The centred stick rests 300 ms
# after start-up, then is held left 3 s; rests 300 ms, is held up 10 s; rests
# 2 s and is held right 3 s.
test_rest_held() {
    begin rest-held
    services_start joystick:12:2:1 || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/rest-held" || return
    local n=18
    expect_tiles "at rest every tile white" $n "$(pattern $n)"
    sleep 0.3
    hold_stick 12 0 -32768 3
    sleep 0.3
    hold_stick 13 1 -32768 10
    sleep 2
    hold_stick 12 0 32767 3
    sleep 3
    expect_tiles_now "three quiet seconds at the centre: dark" $n "$(pattern $n)"
    app_close
    services_stop
}

# A joystick with two hats, which Wine describes as one Hat Switch usage over two
# fields: each hat has its own four tiles (UP2.. for the second), each followed
# on its own, and a diagonal lights both of its directions.
test_two_hats() {
    begin two-hats
    services_start joystick:4:2:2 || { fail "virtual joystick with two hats"; return; }
    app_start "$E2E_OUT/two-hats" || return
    # BTN1..4, X, Y, UP RIGHT DOWN LEFT, UP2 RIGHT2 DOWN2 LEFT2.
    local n=14
    expect_tiles "at rest every tile white" $n "$(pattern $n)"
    expect_device_text $n "$(pad_device_line)" 4 10
    local hat dir first
    for hat in 0 1; do
        first=$((6 + 4 * hat))
        local row=$first
        for dir in 1:UP 2:RIGHT 4:DOWN 8:LEFT; do
            pad "hat 0 $hat ${dir%%:*}"
            expect_tiles "hat $((hat + 1)) ${dir#*:} lights its own tile" $n "$(pattern $n $row)"
            row=$((row + 1))
        done
        pad "hat 0 $hat 3"
        expect_tiles "hat $((hat + 1)) up and right lights both" $n "$(pattern $n $first $((first + 1)))"
        pad "hat 0 $hat 0"
        expect_tiles "hat $((hat + 1)) centred lights nothing" $n "$(pattern $n)"
    done
    pad "hat 0 0 4" "hat 0 1 8"
    expect_tiles "both hats at once, each on its own tiles" $n "$(pattern $n 8 13)"
    screen_shot "$SHOTS/two-hats-screen.png"
    pad "hat 0 0 0" "hat 0 1 0"
    app_close
    services_stop
}

# The pad that Wine's XInput makes of an SDL game controller: the program's 20
# XInput rows (A B X Y LB RB Back Start L-Stick R-Stick, the triggers, the
# stick axes, the D-pad Up Down Left Right).
# xpad DESCRIPTION PATTERN COMMAND...: makes the change while the driver watches
# XInput, and passes when the tiles read PATTERN within 100 ms of XInput having
# the change. No other report follows it: under Wine the raw-input event of a
# report often comes before XInput has taken the report in, so this holds only
# because the program polls the pad on its frame timer as well.
xpad() {
    local what=$1 want=$2 out="$E2E_OUT/follow.out"
    shift 2
    rm -f "$out"
    wine "$E2E_TOOLS/vdriver.exe" follow "$APP_HWND" 20 "$want" 100 10000 >"$out" 2>>"$E2E_OUT/driver.err" &
    local watcher=$!
    if ! wait_for "the driver watching XInput" 20 grep -q '^watching' "$out"; then
        kill "$watcher" 2>/dev/null
        wait "$watcher" 2>/dev/null
        fail "$what: the driver could not watch XInput: $(tr -d '\r' <"$out" | tr '\n' ' ')"
        return
    fi
    pad "$@"
    wait "$watcher"
    local rc=$? res
    res=$(tr -d '\r' <"$out")
    if [ "$rc" = 0 ]; then
        pass "$what ($(value ms "$res") ms after XInput had it)"
    else
        fail "$what: expected $want; $(printf '%s' "$res" | grep -v '^watching' | tr '\n' ' ')"
    fi
}

test_xinput_pad() {
    begin xinput-pad
    services_start gamepad || { fail "virtual pad"; return; }
    app_start "$E2E_OUT/xinput-pad" || return
    local n=20
    expect_tiles "at rest every tile white" $n "$(pattern $n)"
    expect_device_text $n "$XINPUT_LINE" 14 6
    expect_state_text $n "$(state_text $n)"
    driver shot "$APP_HWND" "$SHOTS/xinput.ppm" >/dev/null
    convert "$SHOTS/xinput.ppm" "$SHOTS/xinput.png" 2>/dev/null
    # SDL game controller buttons: A 0, B 1, X 2, Y 3, Back 4, Start 6,
    # LB 9, RB 10, D-pad up 11, down 12, left 13, right 14; axes 4 and 5 the
    # triggers, which SDL carries from -32768 (released) to 32767.
    xpad "A lights A" "$(pattern $n 0)" "button 0 0 1"
    expect_state_text $n "$(state_text $n 0)"
    xpad "A released clears it" "$(pattern $n)" "button 0 0 0"
    xpad "left trigger lights Left Trigger" "$(pattern $n 10)" "axis 0 4 32767"
    xpad "left trigger released clears it" "$(pattern $n)" "axis 0 4 -32768"
    xpad "right trigger lights Right Trigger" "$(pattern $n 11)" "axis 0 5 32767"
    xpad "right trigger released clears it" "$(pattern $n)" "axis 0 5 -32768"
    local dp row=16
    for dp in 11:Up 12:Down 13:Left 14:Right; do
        xpad "D-pad ${dp#*:} lights DPad ${dp#*:}" "$(pattern $n $row)" "button 0 ${dp%%:*} 1"
        xpad "D-pad ${dp#*:} released clears it" "$(pattern $n)" "button 0 ${dp%%:*} 0"
        row=$((row + 1))
    done
    xpad "left stick right lights L-Stick X" "$(pattern $n 12)" "axis 0 0 32767"
    xpad "left stick centred clears it" "$(pattern $n)" "axis 0 0 0"
    xpad "left stick left lights L-Stick X" "$(pattern $n 12)" "axis 0 0 -32768"
    xpad "left stick centred again clears it" "$(pattern $n)" "axis 0 0 0"
    expect_state_text $n "$(state_text $n)"
    app_close
    services_stop
}

# --- the controller analysis window ----------------------------------------

# rumble_lines: the pad's rumble requests since the start of the file, "LOW HIGH MS" each.
rumble_lines() { sed -n 's/^rumble 0 //p' "$VJOY_STATUS" 2>/dev/null; }
rumble_count_above() { [ "$(rumble_lines | wc -l)" -gt "$1" ]; }

# rumble_expect WHAT BEFORE LOW HIGH: the next request after the first BEFORE ones is LOW HIGH;
# prints its MS.
rumble_expect() {
    local what=$1 before=$2 want="$3 $4"
    if ! wait_for "$what" 5 rumble_count_above "$before"; then
        fail "$what: no rumble request reached the pad"
        return 1
    fi
    local got
    got=$(rumble_lines | sed -n "$((before + 1))p")
    check_eq "$what" "$want" "${got% *}"
    RUMBLE_MS=${got##* }
}

test_analysis() {
    begin analysis
    services_start gamepad || { fail "virtual pad"; return; }
    app_start "$E2E_OUT/analysis" || return
    # A stick that drifts: at rest it sits 10% right and 6% down (SDL's Y grows downwards,
    # XInput's upwards).
    pad "axis 0 0 3277" "axis 0 1 1966"
    driver key "$APP_HWND" A >/dev/null
    local out win
    out=$(driver find VantorelAnalysisClass "Controller Analysis" 10000)
    win=$(value hwnd "$out")
    if [ -z "$win" ]; then
        fail "A opens the Controller Analysis window"
        app_close
        services_stop
        return
    fi
    pass "A opens the Controller Analysis window"
    wait_for "analysis visible" 5 window_visible "$win"
    frames_on_screen "the analysis window" "$win"
    frames_apart "beside the main window, clear of it" "$APP_HWND" "$win"
    local aw
    aw=$(value client "$(driver info "$win")")
    aw=${aw% *}
    local c
    c=$(driver child "$win" 2020)
    check_eq "Save Report button" "Button Save Report 1" "$(value class "$c") $(value text "$c") $(value visible "$c")"
    c=$(driver child "$win" 2011)
    check_eq "Low motor button" "Button Low motor 1" "$(value class "$c") $(value text "$c") $(value visible "$c")"

    # Once round the stick's edge a degree at a time, a few degrees at once (as a hand turns
    # it, slower than the pad reports); then let go, back to where it rests. The virtual pad
    # sends X and Y in two reports, so between two points it reports one axis moved and the
    # other not yet: a stair of 1-degree steps, which reaches 0.9% past the circle at most.
    local cmds=() i x y
    for i in $(seq 0 360); do
        x=$(awk -v a="$i" 'BEGIN { printf "%d", 32767 * cos(a * 3.14159265358979 / 180) }')
        y=$(awk -v a="$i" 'BEGIN { printf "%d", 32767 * sin(a * 3.14159265358979 / 180) }')
        cmds+=("axis 0 0 $x" "axis 0 1 $y")
        if [ ${#cmds[@]} -ge 12 ]; then
            pad "${cmds[@]}"
            cmds=()
        fi
    done
    [ ${#cmds[@]} -eq 0 ] || pad "${cmds[@]}"
    pad "axis 0 0 32767" "axis 0 1 0"
    pad "axis 0 0 3277" "axis 0 1 1966"
    # At rest once it has sat still for half a second; the frames look on.
    sleep 1.5
    driver shot "$win" "$SHOTS/analysis.ppm" >/dev/null
    convert "$SHOTS/analysis.ppm" "$SHOTS/analysis.png" 2>/dev/null
    # What the window shows, drawn again by the driver with the same font: the left stick's
    # outline complete (and below, the device line as the report gives it).
    local fmt=0x820
    check_eq "the left stick's outline complete" 0 \
        "$(value mismatch "$(driver textmatch "$win" 194 126 $((aw - 10)) 144 194 126 $((aw - 10)) 144 $fmt -14 400 000000 "Every sector reached")")"
    driver bmclick "$win" 2020 >/dev/null
    if wait_for "report saved" 5 grep -q '^Report saved: vantorel-report.txt' "$APP_DIR/stdout.txt"; then
        pass "Save Report says so on stdout"
    else
        fail "Save Report says so on stdout: $(tr -d '\r' <"$APP_DIR/stdout.txt")"
    fi
    local report="$APP_DIR/vantorel-report.txt" stick
    check_true "the report file is there" test -s "$report"
    tr -d '\r' <"$report" | sed 's/^/    report: /' >&2
    stick=$(tr -d '\r' <"$report" | grep '^stick L-Stick X/L-Stick Y: ')
    local device
    device=$(tr -d '\r' <"$report" | sed -n '1s/^device: //p')
    check_true "device line" test "${device#Device: XInput Controller (user 0)}" != "$device"
    check_eq "the window's device line, as the report gives it" 0 \
        "$(value mismatch "$(driver textmatch "$win" 10 10 $((aw - 10)) 46 10 10 $((aw - 10)) 28 0x8810 -14 400 000000 "$device")")"
    check_true "the report's timing lines" grep -q '^reports: all median_ms=[0-9]' "$report"
    check_true "the report's changed-timing line" grep -q '^reports: changed median_ms=[0-9]' "$report"
    check_eq "every sector of the circle reached" "sectors=72/72" "$(printf '%s' "$stick" | grep -o 'sectors=[0-9]*/72')"
    check_eq "the rest off centre" "rest_x=10.0% rest_y=-6.0%" "$(printf '%s' "$stick" | grep -o 'rest_x=[^ ]* rest_y=[^ ]*')"
    check_eq "no wander at rest" "wander=0.0%" "$(printf '%s' "$stick" | grep -o 'wander=[^ ]*')"
    check_eq "the dead zone covers the rest" "deadzone=13.7%" "$(printf '%s' "$stick" | grep -o 'deadzone=[^ ]*')"
    local round
    round=$(printf '%s' "$stick" | sed -n 's/.*circularity=\([0-9.]*\)%.*/\1/p')
    if [ -n "$round" ] && awk -v r="$round" 'BEGIN { exit !(r < 1.0) }'; then
        pass "a round circle ($round% circularity error)"
    else
        fail "a round circle: $stick"
    fi
    check_true "the triggers' lines" grep -q '^value Left Trigger: min=0 max=0 rest=0 low_end=yes high_end=no' "$report"
    check_true "no test yet" grep -q '^press: none' "$report"
    # A report the user made read-only is kept as it is; the program says it was not saved.
    chmod 444 "$report"
    cp "$report" "$APP_DIR/report-kept.txt"
    driver bmclick "$win" 2020 >/dev/null
    if wait_for "not saved" 5 grep -q '^Failed to save report: vantorel-report.txt (read-only)' "$APP_DIR/stdout.txt"; then
        pass "a read-only report: stdout says it was not saved"
    else
        fail "a read-only report: stdout says it was not saved: $(tr -d '\r' <"$APP_DIR/stdout.txt" | tail -n 2)"
    fi
    check_eq "a read-only report stays read-only" 444 "$(stat -c %a "$report")"
    check_true "a read-only report is unchanged" cmp -s "$report" "$APP_DIR/report-kept.txt"
    check_true "no temporary file left beside it" test ! -e "$APP_DIR/vantorel-report.txt.tmp"
    chmod 644 "$report"

    # Rumble: each button runs its motor for a second; closing the window and the program's
    # exit stop it.
    local n start
    n=$(rumble_lines | wc -l)
    driver bmclick "$win" 2011 >/dev/null
    rumble_expect "Low motor runs the low-frequency motor" "$n" 65535 0 && start=$RUMBLE_MS
    rumble_expect "and stops it" $((n + 1)) 0 0
    if [ -n "${start:-}" ] && in_range $((RUMBLE_MS - start)) 900 1400; then
        pass "after a second ($((RUMBLE_MS - start)) ms)"
    else
        fail "after a second: $start to $RUMBLE_MS"
    fi
    n=$(rumble_lines | wc -l)
    driver bmclick "$win" 2013 >/dev/null
    rumble_expect "Both runs both motors" "$n" 65535 65535 && start=$RUMBLE_MS
    driver close "$win" >/dev/null
    rumble_expect "closing the window stops them" $((n + 1)) 0 0
    if [ -n "${start:-}" ] && [ $((RUMBLE_MS - start)) -lt 900 ]; then
        pass "at once ($((RUMBLE_MS - start)) ms)"
    else
        fail "at once: $start to $RUMBLE_MS"
    fi
    check_eq "closed, it is hidden" 0 "$(value visible "$(driver info "$win")")"
    driver key "$APP_HWND" A >/dev/null
    wait_for "shown again" 5 window_visible "$win"
    n=$(rumble_lines | wc -l)
    driver bmclick "$win" 2012 >/dev/null
    rumble_expect "High motor runs the high-frequency motor" "$n" 0 65535
    app_close
    rumble_expect "the program's exit stops it" $((n + 1)) 0 0
    services_stop
}

# score_counts FILE: the ten counts and the row count of a top_scores.bin.
score_counts() {
    od -An -v -t d4 "$1" | tr -s ' \n' ' ' | awk '{ s = ""; for (k = 0; k < 10; k++) s = s $(4 * k + 1) " "; print s "n=" $41 }'
}

# The reserved words (4 per row are count, reserved, time low, time high).
score_reserved() { od -An -v -t d4 "$1" | tr -s ' \n' ' ' | awk '{ s = 0; for (k = 0; k < 10; k++) s += ($(4 * k + 2) != 0); s += ($42 != 0); print s }'; }

score_time() { od -An -v -t d4 "$1" | tr -s ' \n' ' ' | awk -v k="$2" '{ print $(4 * k + 3) + 4294967296 * $(4 * k + 4) }'; }

# run_actuation PRESSES [BUTTON_TOP]: one test with PRESSES presses of button 1
# in the program started in $APP_DIR, started by a click on the button whose top
# is at BUTTON_TOP (550 unless the grid moved it); leaves the stdout and the
# score file to check.
run_actuation() {
    local presses=$1 button_top=${2:-550}
    driver click "$APP_HWND" 400 $((button_top + 20)) >/dev/null
    if wait_for "armed" 5 grep -q "start_test finished" "$APP_DIR/stdout.txt"; then pass "click on Start Input Test arms the test"; else fail "click arms the test"; fi
    # Only the rows above the first grid row: the prompt's rectangle reaches 10 px into it.
    expect_text "armed prompt" 20 80 760 110 20 80 600 100 0x1 -16 400 000000 \
        "Press any button or move joystick to start test..."
    local t0
    t0=$(date +%s%N)
    pad "press 0 0 $presses"
    if wait_for "Test complete" 15 grep -q "Test complete" "$APP_DIR/stdout.txt"; then
        local ms=$((($(date +%s%N) - t0) / 1000000))
        check_true "the test ends by itself about 5 s after the first press (${ms} ms)" in_range "$ms" 4800 7000
    else
        fail "the test ends by itself"
    fi
    # The table is stored between those two lines: the last line says it is done.
    wait_for "Test states reset" 10 grep -q "Test states reset" "$APP_DIR/stdout.txt" || true
}

expected_test_lines() {
    printf '%s\n' "Controller: $(pad_device_line)" "Mouse click: test_ready=0" "Start button clicked" \
        "start_test called: test_running=0, test_ready=0" "start_test finished: test_ready=1, test_running=0" \
        "Test complete: count=$1" "Press analysis: presses=$1 ..." "Test states reset: test_ready=0, test_running=0"
}

# The program's stdout with the press analysis's figures (which depend on the
# timing of the run) cut after the count; the measure tests check them.
test_stdout() {
    tr -d '\r' <"$APP_DIR/stdout.txt" | sed -E 's/^(Press analysis: presses=[0-9]+) .*/\1 .../'
}

test_actuation() {
    begin actuation
    services_start joystick:12:2:1 || { fail "virtual joystick"; return; }
    local dir="$E2E_OUT/actuation"
    local before
    before=$(date +%s)
    app_start "$dir" || return
    run_actuation 40
    check_eq "stdout has every line of the test, in order" "$(expected_test_lines 40)" "$(test_stdout)"
    expect_text "last result line in red" 20 600 760 630 20 600 760 630 0x1 -16 400 ff0000 \
        "Last test: 40 actuations in 5 seconds (8.0 per second)"
    local f="$APP_DIR/top_scores.bin"
    check_eq "top_scores.bin has 168 bytes" 168 "$(stat -c %s "$f" 2>/dev/null)"
    check_eq "40 in row 0 above nine rows of 13" "40 13 13 13 13 13 13 13 13 13 n=10" "$(score_counts "$f")"
    check_eq "reserved bytes zero" 0 "$(score_reserved "$f")"
    local t
    t=$(score_time "$f" 0)
    check_true "row 0's time is the test's ($t)" in_range "$t" "$before" $(($(date +%s) + 1))
    app_close

    # A second run in the same directory loads that table.
    KEEP_DIR=1 app_start "$dir" || return
    run_actuation 35
    check_eq "second run: stdout" "$(expected_test_lines 35)" "$(test_stdout)"
    check_eq "second run: 35 enters at row 1" "40 35 13 13 13 13 13 13 13 13 n=10" "$(score_counts "$f")"
    app_close

    # Under a flood of reports, which keeps WM_PAINT and WM_TIMER from being
    # retrieved, the test still ends 5 s after its first press, while the flood
    # goes on.
    KEEP_DIR=1 app_start "$dir" || return
    driver click "$APP_HWND" 400 570 >/dev/null
    wait_for "armed" 5 grep -q "start_test finished" "$APP_DIR/stdout.txt" || true
    local floods t0 ms
    floods=$(grep -c '^flood done' "$VJOY_STATUS" 2>/dev/null)
    t0=$(date +%s%N)
    pad_nowait "flood 0 9000 1000"
    if wait_for "Test complete under a flood" 15 grep -q "Test complete" "$APP_DIR/stdout.txt"; then
        ms=$((($(date +%s%N) - t0) / 1000000))
        check_true "under a flood the test ends about 5 s after the first press (${ms} ms)" in_range "$ms" 4800 7000
        check_eq "and the flood is still running then" "$floods" "$(grep -c '^flood done' "$VJOY_STATUS" 2>/dev/null)"
    else
        fail "under a flood the test ends by itself"
    fi
    wait_for "flood done" 20 sh -c "[ \"\$(grep -c '^flood done' '$VJOY_STATUS')\" -gt $floods ]" || true
    app_close
    services_stop
}

# top_scores.bin with the ten rows 100, 90 .. 10 and their row count.
write_ten_good_rows() {
    python3 -c 'import struct, sys
rows = b"".join(struct.pack("<iIq", 100 - 10 * k, 0, 1700000000 + k) for k in range(10))
sys.stdout.buffer.write(rows + struct.pack("<iI", 10, 0))' >"$1"
}
ten_good_rows="100 90 80 70 60 50 40 30 20 10 n=10"

# hold_scores DIR: another program opens DIR/top_scores.bin without sharing and keeps it
# open until DIR/release exists (at most 60 s).
hold_scores() {
    rm -f "$1/hold.txt" "$1/release"
    (cd "$1" && wine "$E2E_TOOLS/vdriver.exe" hold top_scores.bin 60000 release >hold.txt 2>>"$E2E_OUT/driver.err") &
    wait_for "top_scores.bin held" 20 grep -q "^held=1" "$1/hold.txt"
}
release_scores() {
    touch "$1/release"
    wait_for "top_scores.bin released" 20 grep -q "^released=1" "$1/hold.txt"
}

# A score file that another program holds while the program starts, or that its owner made
# read-only: no row of it is ever lost, and a read-only file stays as it is.
test_score_file() {
    begin score-file
    services_start joystick:12:2:1 || { fail "virtual joystick"; return; }
    local dir="$E2E_OUT/score-file" f
    f="$dir/top_scores.bin"
    rm -rf "$dir"
    mkdir -p "$dir"
    write_ten_good_rows "$f"

    # Held at start-up and let go before the test ends: the result joins the file's rows.
    hold_scores "$dir" || return
    KEEP_DIR=1 app_start "$dir" || return
    check_true "the file was still held when the window showed" test ! -s "$dir/release"
    release_scores "$dir"
    run_actuation 25
    check_eq "held at start: stdout" "$(expected_test_lines 25)" "$(test_stdout)"
    check_eq "held at start: the ten rows are kept, 25 enters at row 8" "100 90 80 70 60 50 40 30 25 20 n=10" \
        "$(score_counts "$f")"
    app_close

    # Held throughout: nothing is written over it, and stdout says so once.
    write_ten_good_rows "$f"
    hold_scores "$dir" || return
    KEEP_DIR=1 app_start "$dir" || return
    run_actuation 25
    check_eq "held throughout: stdout says the scores were not saved" \
        "$(expected_test_lines 25 | sed '/^Test states reset/i Scores not saved: top_scores.bin could not be read')" \
        "$(test_stdout)"
    app_close
    release_scores "$dir"
    check_eq "held throughout: the file is as it was" "$ten_good_rows" "$(score_counts "$f")"

    # Read-only: read, never replaced, still read-only.
    chmod 444 "$f"
    KEEP_DIR=1 app_start "$dir" || return
    run_actuation 45
    check_eq "read-only: stdout" "$(expected_test_lines 45)" "$(test_stdout)"
    app_close
    check_eq "read-only: the file is as it was" "$ten_good_rows" "$(score_counts "$f")"
    check_eq "read-only: and still read-only" 444 "$(stat -c %a "$f")"
    check_true "read-only: no temporary file left" test ! -e "$f.tmp"
    services_stop
}

test_mapping() {
    begin mapping
    services_start joystick:12:2:1 || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/mapping" || return
    local n=18 map
    driver key "$APP_HWND" M >/dev/null
    map=$(value hwnd "$(driver find MappingWindow - 10000)")
    if [ -z "$map" ]; then
        fail "the mapping window opens"
        app_close
        services_stop
        return
    fi
    local panel
    panel=$(value client "$(driver info "$map")")
    local pw=${panel% *} ph=${panel#* }
    driver bmclick "$map" 1002 >/dev/null
    check_eq "Duplicate Input: title" "Select source for duplication" "$(value title "$(driver info "$map")")"
    # While the window is shown, a grey panel of its client size covers the
    # view's top-left; before a source is chosen it is empty.
    if wait_for "empty panel" 5 panel_empty "$pw" "$ph"; then pass "an empty prompt panel of ${pw}x${ph}"; else fail "an empty prompt panel"; fi
    # shellcheck disable=SC2046
    driver click "$APP_HWND" $(tile_centre 0) >/dev/null
    expect_text "the source prompt" 10 10 $((pw - 10)) 60 0 0 "$pw" "$ph" 0x5 -16 400 000000 \
        "Source: BTN1\\nSelect target to duplicate to"
    check_eq "title after the source" "Select target button" "$(value title "$(driver info "$map")")"
    # Closed, the window hides and the panel goes; the selection goes on.
    driver close "$map" >/dev/null
    wait_for "mapping window hidden" 5 window_hidden "$map"
    expect_tiles "the source tile is light green" $n "G$(pattern $((n - 1)))"
    # The pair's frame painted before the 500 ms pause does not reach the
    # display under Wine, which flushes a window's surface from the message
    # loop; the host tests hold that frame. Here the click and its outcome.
    # shellcheck disable=SC2046
    driver click "$APP_HWND" $(tile_centre 1) >/dev/null
    if wait_for "selection ends" 5 title_is "$map" "Button Mappings"; then
        pass "the selection ends after the pause"
    else
        fail "the selection ends after the pause"
    fi
    expect_tiles "no highlight after it" $n "$(pattern $n)"
    driver key "$APP_HWND" M >/dev/null
    wait_for "mapping window shown" 5 window_visible "$map"
    check_eq "a duplicate switches the mappings on" ON "$(value text "$(driver text "$map" 1006)")"
    pad "button 0 0 1"
    expect_tiles "button 1 lights tiles 0 and 1" $n "$(pattern $n 0 1)"
    expect_state_text $n "$(state_text $n 0 1)"
    pad "button 0 0 0"
    expect_tiles "and both go out" $n "$(pattern $n)"
    pad "button 0 1 1"
    expect_tiles "button 2's own press no longer shows" $n "$(pattern $n)"
    pad "button 0 1 0"
    driver bmclick "$map" 1001 >/dev/null
    check_eq "Toggle Mappings: OFF" OFF "$(value text "$(driver text "$map" 1006)")"
    pad "button 0 0 1"
    expect_tiles "mappings off: button 1 lights tile 0 only" $n "$(pattern $n 0)"
    pad "button 0 0 0"

    driver bmclick "$map" 1003 >/dev/null
    check_eq "Swap Inputs: title" "Select first input to swap" "$(value title "$(driver info "$map")")"
    # shellcheck disable=SC2046
    driver click "$APP_HWND" $(tile_centre 0) >/dev/null
    # shellcheck disable=SC2046
    driver click "$APP_HWND" $(tile_centre 1) >/dev/null
    check_true "the swap selection ends after the pause" wait_for "selection ends" 5 title_is "$map" "Button Mappings"
    pad "button 0 0 1"
    expect_tiles "after the swap button 1 lights tile 1 only" $n "$(pattern $n 1)"
    pad "button 0 0 0" "button 0 1 1"
    expect_tiles "and button 2 lights tile 0" $n "$(pattern $n 0)"
    pad "button 0 1 0"
    app_close
    services_stop
}

# A joystick of more than 32 inputs: the grid pushes the device text down, the
# start button and the result line follow under it, and the window grows so
# that all of it shows. BUTTONS buttons, 4 axes and a hat.
test_tall_view() {
    local buttons=$1 n=$(($1 + 8))
    begin "rows-$n"
    services_start "joystick:$buttons:4:1" || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/rows-$n" || return
    local r=$(((n + 7) / 8))
    local button_top=$((230 + 80 * r))
    local height=$((button_top + 140))
    check_eq "the client area grew to fit the view" "800 $height" "$(value client "$(driver info "$APP_HWND")")"
    expect_tiles "every tile shows, none covered" $n "$(pattern $n)"
    expect_device_text $n "$(pad_device_line)" "$buttons" 8
    pad "button 0 $((buttons - 1)) 1" "hat 0 0 8"
    expect_tiles "the last button and the hat's LEFT, the last row" $n "$(pattern $n $((buttons - 1)) $((n - 1)))"
    expect_state_text $n "$(state_text $n $((buttons - 1)) $((n - 1)))"
    pad "button 0 $((buttons - 1)) 0" "hat 0 0 0"

    # A click where the button is drawn starts a test; its result line comes under it.
    run_actuation 10 "$button_top"
    expect_text "last result line under the button, in red" 20 $((button_top + 50)) 760 $((button_top + 80)) \
        20 $((button_top + 50)) 760 $((button_top + 80)) 0x1 -16 400 ff0000 \
        "Last test: 10 actuations in 5 seconds (2.0 per second)"
    expect_tiles "the tiles at rest after the test" $n "$(pattern $n)"
    # Nothing of the button or the result line over the tiles and their labels.
    local grid_bottom=$((95 + 80 * r))
    check_eq "no button face over the grid" 0 "$(value count "$(driver count "$APP_HWND" 0 100 640 $grid_bottom dcdcdc)")"
    check_eq "no red over the grid at rest" 0 "$(value count "$(driver count "$APP_HWND" 0 100 640 $grid_bottom ff0000)")"
    local face
    face=$(value count "$(driver count "$APP_HWND" 301 $((button_top + 1)) 499 $((button_top + 39)) dcdcdc)")
    check_true "the button's face whole under the device text ($face pixels)" [ "$face" -gt 6500 ]
    local red_line red_below
    red_line=$(value count "$(driver count "$APP_HWND" 20 $((button_top + 50)) 760 $((button_top + 80)) ff0000)")
    red_below=$(value count "$(driver count "$APP_HWND" 0 "$button_top" 800 "$height" ff0000)")
    check_true "the result line's red stays in its line ($red_line of $red_below)" \
        test "$red_line" -gt 100 -a "$red_line" -eq "$red_below"
    check_eq "20 px of background under the last line" $((800 * 20)) \
        "$(value count "$(driver count "$APP_HWND" 0 $((height - 20)) 800 "$height" f0f0f0)")"
    driver shot "$APP_HWND" "$SHOTS/rows-$n.ppm" >/dev/null
    convert "$SHOTS/rows-$n.ppm" "$SHOTS/rows-$n.png" 2>/dev/null
    screen_shot "$SHOTS/rows-$n-screen.png"
    app_close
    services_stop
}

# The report-rate line: one text line under the device text's two.
rate_line_rect() {
    local top=$((170 + 80 * (($1 + 7) / 8) + 40))
    echo 20 "$top" 760 $((top + 20))
}

# A flood of reports at a known rate: the rate line agrees with what a second
# raw-input reader counts at the same time, and falls to 0/s once it is over.
test_measure_rate() {
    begin measure-rate
    services_start joystick:12:2:1 || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/measure-rate" || return
    local n=18
    # shellcheck disable=SC2046
    set -- $(rate_line_rect $n)
    local l=$1 t=$2 r=$3 b=$4
    # Left of the meter's frame, which the line's rectangle reaches into.
    expect_rate_zero() {
        expect_text "$1" "$l" "$t" "$r" "$b" "$l" "$t" 730 "$b" 0 -16 400 000000 "Reports: 0/s, 0/s distinct"
    }
    expect_rate_zero "at rest the rate line reads 0/s"
    # 14 controls change 100 times a second: one report each, 1400 a second.
    pad_nowait "flood 0 8000 100"
    sleep 1.5
    driver rawwatch 4000 quiet >"$E2E_OUT/measure-rate/rawwatch.txt" &
    local watch=$!
    sleep 2.5
    local shown
    shown=$(value text "$(driver readtext "$APP_HWND" "$l" "$t" 730 "$b" -16 400 000000 "Reports: " 0123456789)")
    screen_shot "$SHOTS/measure-rate-screen.png"
    wait "$watch"
    local counted
    counted=$(value reports "$(tr -d '\r' <"$E2E_OUT/measure-rate/rawwatch.txt")")
    local ours=${shown#Reports: }
    local theirs=$(((${counted:-0} + 2) / 4))
    e2e_log "rate line: ${shown:-nothing read}; a second reader: ${counted:-none} reports in 4 s"
    if [ -n "$ours" ] && [ "$theirs" -gt 100 ]; then
        check_true "the rate line's ${ours}/s is within 10% of the reader's ${theirs}/s" \
            in_range $((ours * 100)) $((theirs * 90)) $((theirs * 110))
    else
        fail "a rate was read off the line ('$shown') and counted by the reader ('$counted')"
    fi
    wait_for "flood done" 20 grep -q '^flood done' "$VJOY_STATUS"
    expect_rate_zero "a second after the flood the line reads 0/s again"
    app_close
    services_stop
}

# An axis tile shows the value that was sent, as the device reports it, in the
# label font on the tile's own colour; the screenshot for the README.
test_measure_values() {
    begin measure-values
    services_start joystick:12:2:1 || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/measure-values" || return
    local n=18
    pad "axis 0 0 12345" "axis 0 1 -20000" "hat 0 0 2" "button 0 2 1"
    local tile value fill
    for tile in 12:12345 13:-20000; do
        value=${tile#*:}
        tile=${tile%%:*}
        local l=$((20 + 80 * (tile % 8))) t=$((100 + 80 * (tile / 8)))
        fill=$(value rgb "$(driver pixel "$APP_HWND" $((l + 2)) $((t + 2)))")
        # Above the rest mark, which stands two rows into the text's rectangle.
        expect_text "tile $tile shows the $value that was sent (on $fill)" $((l + 1)) $((t + 26)) $((l + 49)) \
            $((t + 44)) $((l + 1)) $((t + 26)) $((l + 49)) $((t + 42)) 0x25 -12 400 000000 "$value" "$fill"
    done
    # A steady 50 presses a second on BTN12 for the line to count while the shot is taken.
    pad_nowait "pulse 0 11 150 50"
    sleep 2
    screen_shot "$SHOTS/measure-values-screen.png"
    # shellcheck disable=SC2046
    set -- $(rate_line_rect $n)
    local shown
    shown=$(value text "$(driver readtext "$APP_HWND" "$1" "$2" 730 "$4" -16 400 000000 "Reports: " 0123456789)")
    check_true "the rate line counts the presses' reports (${shown:-nothing read})" \
        in_range "${shown#Reports: }" 90 110
    pad "button 0 2 0"
    app_close
    services_stop
}

# A turbo button: 40 presses at a steady 20 a second. The analysis calls them
# machine-steady and the view shows its figures under the last result line.
test_measure_presses() {
    begin measure-presses
    services_start joystick:12:2:1 || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/measure-presses" || return
    driver click "$APP_HWND" 400 570 >/dev/null
    wait_for "armed" 5 grep -q "start_test finished" "$APP_DIR/stdout.txt" || fail "click arms the test"
    pad "pulse 0 0 40 20"
    wait_for "Test states reset" 15 grep -q "Test states reset" "$APP_DIR/stdout.txt" || fail "the test ends"
    check_eq "stdout: the analysis line right after the count" "$(expected_test_lines 40)" "$(test_stdout)"
    local line
    line=$(tr -d '\r' <"$APP_DIR/stdout.txt" | sed -n 's/^Press analysis: //p')
    e2e_log "press analysis: $line"
    local best min median cv flags
    best=$(printf '%s' "$line" | sed -n 's/.*best_1s=\([0-9]*\).*/\1/p')
    min=$(printf '%s' "$line" | sed -n 's/.*min_gap_ms=\([0-9.]*\).*/\1/p')
    median=$(printf '%s' "$line" | sed -n 's/.*median_gap_ms=\([0-9.]*\).*/\1/p')
    cv=$(printf '%s' "$line" | sed -n 's/.* cv=\([0-9.]*\)%.*/\1/p')
    flags=$(printf '%s' "$line" | sed -n 's/.*flags=\(.*\)$/\1/p')
    check_eq "a steady 20/s is machine-steady" machine-steady "$flags"
    check_true "the best second holds 20 presses ($best)" in_range "${best:-0}" 20 21
    check_true "the median gap is 50 ms ($median)" in_range "${median%.*}" 48 51
    local figures="Presses 40, best second $best, gaps: shortest $min ms, median $median ms, variation $cv%\\nFlags: $flags"
    expect_text "the figures under the last result line" 20 630 760 670 20 630 760 670 0x1 -16 400 000000 "$figures"
    check_eq "top_scores.bin has 168 bytes" 168 "$(stat -c %s "$APP_DIR/top_scores.bin" 2>/dev/null)"
    app_close
    services_stop
}

# --- controllers plugged in and pulled out while it runs -------------------

expect_splash_notice() {
    expect_text "$1" 0 340 800 700 0 350 800 700 0x25 32 400 000000 "No controller found - connect one"
}

test_hotplug_joystick() {
    begin hotplug-joystick
    services_start joystick:12:2:1 unplugged || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/hotplug-joystick" || return
    local n=18 name
    expect_splash_notice "the splash asks for a controller"
    local t0
    t0=$(date +%s%N)
    plug 0
    expect_tiles_within 10 "plugged in: the splash turns into 18 tiles" $n "$(pattern $n)"
    e2e_log "plug to tiles: $((($(date +%s%N) - t0) / 1000000)) ms"
    read_pad_identity "$(driver waitdev 4 10000)"
    name=$PAD_NAME
    expect_device_text $n "$(pad_device_line)" 12 6
    pad "button 0 3 1"
    expect_tiles "BTN4 lights" $n "$(pattern $n 3)"
    unplug 0
    expect_tiles "pulled out with BTN4 held: every tile white" $n "$(pattern $n)"
    expect_state_text $n "$(state_text $n)"
    expect_device_text $n "$(pad_device_line)" 12 6 Disconnected
    screen_shot "$SHOTS/hotplug-disconnected.png"
    plug 0
    check_eq "the same interface path again" "$name" "$(value device "$(driver waitdev 4 10000)")"
    expect_text_within 10 "plugged in again: the line reads Device again" $n "$(pad_device_line)"
    pad "button 0 3 1"
    expect_tiles "BTN4 lights again" $n "$(pattern $n 3)"
    pad "button 0 3 0"
    app_close
    check_eq "one line for the controller taken, none for its return" "Controller: $(pad_device_line)" "$(test_stdout)"
    services_stop
}

test_hotplug_xinput() {
    begin hotplug-xinput
    services_start gamepad unplugged || { fail "virtual pad"; return; }
    app_start "$E2E_OUT/hotplug-xinput" || return
    local n=20
    expect_splash_notice "the splash asks for a controller"
    local t0
    t0=$(date +%s%N)
    plug 0
    expect_tiles_within 10 "plugged in: the splash turns into the 20 XInput tiles" $n "$(pattern $n)"
    e2e_log "plug to tiles: $((($(date +%s%N) - t0) / 1000000)) ms"
    expect_device_text $n "$XINPUT_LINE" 14 6
    xpad "A lights A" "$(pattern $n 0)" "button 0 0 1"
    unplug 0
    expect_tiles "pulled out with A held: every tile white" $n "$(pattern $n)"
    expect_device_text $n "XInput Controller (user 0)" 14 6 Disconnected
    plug 0
    expect_text_within 10 "plugged in again: the line reads Device again" $n "$XINPUT_LINE"
    xpad "A lights A again" "$(pattern $n 0)" "button 0 0 1"
    xpad "A released clears it" "$(pattern $n)" "button 0 0 0"
    app_close
    check_eq "one line for the pad taken, none for its return" "Controller: XInput Controller (user 0)" "$(test_stdout)"
    services_stop
}

# --- choosing among connected controllers -----------------------------------

# stdout_has LINE: the program wrote exactly this line.
stdout_has() { tr -d '\r' <"$APP_DIR/stdout.txt" | grep -qxF "$1"; }

# A joystick (device 0) and an XInput pad (device 1) at once: the pad is taken at start-up, Tab
# moves to the joystick, and a replug of the joystick keeps it chosen.
test_choose_controller() {
    begin choose-controller
    services_start joystick:12:2:1,gamepad || { fail "virtual joystick and pad"; return; }
    read_pad_identity "$(driver waitdev 4 10000)"
    local joystick
    joystick=$(pad_device_line)
    app_start "$E2E_OUT/choose-controller" || return
    expect_tiles "the XInput pad first: 20 tiles at rest" 20 "$(pattern 20)"
    expect_device_text 20 "$XINPUT_LINE" 14 6
    check_true "stdout names the start-up choice" wait_for "Controller line" 5 stdout_has "Controller: XInput Controller (user 0)"
    driver key "$APP_HWND" 9 >/dev/null
    expect_tiles_within 5 "Tab: the joystick's 18 tiles" 18 "$(pattern 18)"
    expect_device_text 18 "$joystick" 12 6
    check_true "stdout names the joystick" wait_for "Controller line" 5 stdout_has "Controller: $joystick"
    pad "button 0 3 1"
    expect_tiles "the joystick's BTN4 lights its tile" 18 "$(pattern 18 3)"
    pad "button 0 3 0" "button 1 0 1"
    expect_tiles "the pad's A lights nothing while the joystick is watched" 18 "$(pattern 18)"
    pad "button 1 0 0"
    unplug 0
    expect_device_text 18 "$joystick" 12 6 Disconnected
    # Wine gives the joystick back under a new instance in its path (the count of devices SDL
    # attached), and lists the pad, which stayed, before it.
    plug 0
    expect_text_within 10 "plugged in again: the joystick is still the one watched" 18 "$joystick"
    pad "button 0 3 1"
    expect_tiles "BTN4 lights again" 18 "$(pattern 18 3)"
    pad "button 0 3 0"
    app_close
    check_eq "one line for each choice, none for the replug" \
        "Controller: XInput Controller (user 0)|Controller: $joystick" \
        "$(tr -d '\r' <"$APP_DIR/stdout.txt" | paste -sd '|')"
    services_stop
}

# Plug cycles of the chosen of two joysticks with the analysis window open: each time the
# joystick is pulled out and plugged in again, the program must take it back, and never crash.
# PLUG_CYCLES sets the count (the default fits in about two minutes; 1000 for the long run). Each
# cycle's time from the plug to the device line reading Device again is logged; one over 2 s is
# counted, with Wine's own view of the device list at that moment, so that a slow take-back can
# be told apart: Wine not yet listing the device, or the program not taking a listed one.
device_line_shown() {
    local top=$((170 + 80 * (($1 + 7) / 8)))
    text_shown 20 "$top" 730 $((top + 80)) 20 "$top" 730 $((top + 20)) 0x8820 -16 400 000000 "$2: $3"
}

test_plug_cycles() {
    begin plug-cycles
    local cycles=${PLUG_CYCLES:-20}
    services_start joystick:12:2:1,joystick:8:2:0 || { fail "two virtual joysticks"; return; }
    read_pad_identity "$(driver waitdev 4 10000)"
    app_start "$E2E_OUT/plug-cycles" || return
    # The 12-button joystick is listed first and taken at start-up; the analysis window opens.
    wait_for "first joystick taken" 10 device_line_shown 18 Device "$(pad_device_line)"
    local joystick
    joystick=$(pad_device_line)
    driver key "$APP_HWND" A >/dev/null
    local win
    win=$(value hwnd "$(driver find VantorelAnalysisClass "Controller Analysis" 10000)")
    check_true "the analysis window is open for the cycles" test -n "$win"
    local c slow=0 lost=0 t0 ms times="$E2E_OUT/plug-cycles/cycles.tsv" watch="$E2E_OUT/plug-cycles/devwatch.txt"
    printf 'cycle\tplug_unix_ms\tplug_to_device_ms\n' >"$times"
    # A process of its own, running as long as the program, says when each arrival's notice came
    # and when its raw-input list (as Wine rereads it) first held the device again.
    driver devwatch $((cycles * 6000 + 20000)) >"$watch" &
    local watch_pid=$!
    sleep 1
    for c in $(seq 1 "$cycles"); do
        unplug 0 || { lost=$((lost + 1)); break; }
        if ! wait_for "disconnected, cycle $c" 10 device_line_shown 18 Disconnected "$joystick"; then
            lost=$((lost + 1))
            e2e_log "cycle $c: the removal was not shown"
        fi
        t0=$(date +%s%N)
        plug 0 || { lost=$((lost + 1)); break; }
        if wait_for "taken back, cycle $c" 10 device_line_shown 18 Device "$joystick"; then
            ms=$((($(date +%s%N) - t0) / 1000000))
            printf '%s\t%s\t%s\n' "$c" $((t0 / 1000000)) "$ms" >>"$times"
            if [ "$ms" -gt 2000 ]; then slow=$((slow + 1)); fi
        else
            lost=$((lost + 1))
            e2e_log "cycle $c: not taken back within 10 s; Wine lists $(value count "$(driver devices)") devices"
        fi
        if ! kill -0 "$APP_PID" 2>/dev/null; then
            fail "the program ended during cycle $c (exit $(cat "$APP_DIR/exit_code" 2>/dev/null))"
            services_stop
            return
        fi
    done
    e2e_log "plug cycles: $cycles run, $slow taken back after more than 2 s, $lost not taken back; times in $times"
    kill "$watch_pid" 2>/dev/null
    # Wine's share, cycle by cycle: from the plug to the arrival's notice, and to the watcher's
    # list holding the device again; beside them the time until the device line read Device
    # (which includes this script's own polling, a Wine process a look).
    local wine_lag
    wine_lag=$(python3 - "$watch" "$times" "$E2E_OUT/plug-cycles/slow.txt" <<'PY'
import sys
watch, times, slow_file = sys.argv[1:4]
start, last, arrivals, rises = 0, 0, [], []
for line in open(watch, errors="replace"):
    f = line.replace("\r", "").split()
    if not f:
        continue
    if f[0] == "start":
        kv = dict(x.split("=", 1) for x in f[1:])
        start, last = int(kv["unix_ms"]), int(kv["listed"])
    elif "change=arrival" in f:
        arrivals.append(start + int(f[0][2:]))
    elif len(f) == 2 and f[1].startswith("listed="):
        n = int(f[1][7:])
        if n > last:
            rises.append(start + int(f[0][2:]))
        last = n
rows = [l.split("\t") for l in open(times).read().splitlines()[1:] if l]
def after(events, t):
    return next((e - t for e in events if e >= t), -1)
notice, listed, shown, slow = [], [], [], []
for cycle, plug, ms in rows:
    n, l, s = after(arrivals, int(plug)), after(rises, int(plug)), int(ms)
    notice.append(n); listed.append(l); shown.append(s)
    if s > 2000:
        slow.append("cycle %s: notice %d ms, listed %d ms, shown %d ms after the plug" % (cycle, n, l, s))
open(slow_file, "w").write("".join(x + "\n" for x in slow))
def spread(v):
    v = sorted(v)
    return "median %d max %d ms" % (v[len(v) // 2], v[-1]) if v else "none"
print("%d cycles: plug to Wine's notice %s; to Wine's list holding it %s; to the device line %s;"
      " %d shown after 2 s, %d with Wine's notice or list later than 2 s"
      % (len(rows), spread(notice), spread(listed), spread(shown), len(slow),
         sum(1 for a, b in zip(notice, listed) if a > 2000 or b > 2000)))
PY
)
    e2e_log "Wine's raw-input list after each arrival (a process of its own): $wine_lag"
    check_eq "every replug taken back, the program still running" 0 "$lost"
    check_true "the analysis window still open" window_visible "$win"
    pad "button 0 3 1"
    expect_tiles "after the cycles BTN4 lights its tile" 18 "$(pattern 18 3)"
    pad "button 0 3 0"
    app_close
    services_stop
}

# expect_text_within SECONDS DESCRIPTION ROWS NAME: the device line reads
# "Device: NAME" within SECONDS.
expect_text_within() {
    local secs=$1 what=$2 rows=$3 name=$4
    local r=$((($3 + 7) / 8))
    local top=$((170 + 80 * r)) right=760
    if [ "$r" -le 3 ]; then right=730; fi
    if wait_for "$what" "$secs" text_shown 20 "$top" "$right" $((top + 80)) 20 "$top" "$right" $((top + 20)) 0x8820 \
        -16 400 000000 "Device: $name"; then
        pass "$what"
    else
        fail "$what"
    fi
}

# scaled_start DPI DEVICES DIR: the prefix at that display scale, its services with the
# controller, and the program in DIR. scaled_stop closes it and puts the prefix back at 96 DPI.
scaled_start() {
    prefix_set_dpi "$1"
    if ! services_start "$2"; then
        fail "virtual joystick"
        prefix_set_dpi 96
        return 1
    fi
    app_start "$3" || { services_stop; prefix_set_dpi 96; return 1; }
}

scaled_stop() {
    app_close
    services_stop
    prefix_set_dpi 96
}

# At 150% (Wine's LogPixels at 144) the 18-row joystick's view is drawn at 1.5 times its size:
# a 1200 by 1050 client area, every tile at its scaled place, labels and texts drawn at the
# scaled font heights (sharp, not a stretched 800 by 700 bitmap), the mapping window scaled.
test_hidpi() {
    begin hidpi
    scaled_start 144 joystick:12:2:1 "$E2E_OUT/hidpi" || return
    local n=18 h=$APP_HWND
    check_eq "the window is at 144 DPI" 144 "$(value dpi "$(driver dpi "$h")")"
    check_eq "client area 1200 by 1050" "1200 1050" "$(value client "$(driver info "$h")")"
    expect_tiles "at rest every tile white, each at its scaled place" $n "$(pattern $n)"
    # Tile 0 is {30, 150, 105, 225} at 150%, tile 17 {150, 390, 225, 465}: frame, face and the
    # grey around them.
    check_true "tile 0: frame at its top-left (30, 150)" pixel_is "$h" 30 150 000000
    check_true "tile 0: frame at its bottom-right (104, 224)" pixel_is "$h" 104 224 000000
    check_true "tile 0: face inside (103, 223)" pixel_is "$h" 103 223 ffffff
    check_true "tile 0: grey left of it (29, 160)" pixel_is "$h" 29 160 f0f0f0
    check_true "tile 0: grey right of it (105, 160)" pixel_is "$h" 105 160 f0f0f0
    check_true "tile 17: frame at (150, 390)" pixel_is "$h" 150 390 000000
    check_true "tile 17: face at (151, 391)" pixel_is "$h" 151 391 ffffff
    check_true "tile 17: grey below it (160, 465)" pixel_is "$h" 160 465 f0f0f0
    pad "button 0 2 1"
    expect_tiles "button 3 lights BTN3" $n "$(pattern $n 2)"
    check_true "tile 2 red at (300, 180)" pixel_is "$h" 300 180 ff0000
    # Text drawn at 150% font heights, pixel for pixel as GDI draws them at that size.
    expect_text "label BTN3 in Arial 18 under its tile, the pitch wide" 251 233 365 263 251 233 365 263 0x8821 -18 400 000000 BTN3
    expect_text "state characters in Arial 24" 30 30 1140 75 30 30 900 75 0 -24 400 000000 \
        "$(state_text $n 2)"
    driver shot "$h" "$SHOTS/hidpi.ppm" >/dev/null
    convert "$SHOTS/hidpi.ppm" "$SHOTS/hidpi.png" 2>/dev/null
    screen_shot "$SHOTS/hidpi-screen.png"
    pad "button 0 2 0"

    driver key "$h" M >/dev/null
    local map
    map=$(value hwnd "$(driver find MappingWindow "Button Mappings" 10000)")
    if [ -n "$map" ]; then
        local main_win map_win
        main_win=$(value window "$(driver info "$h")")
        map_win=$(value window "$(driver info "$map")")
        # shellcheck disable=SC2086
        set -- $main_win $map_win
        # 15 px right of the main window, moved just enough to stay on the 1600 px screen.
        local want=$(($3 + 15))
        [ $((want + 600)) -le 1600 ] || want=1000
        check_eq "mapping window beside the main window, on the screen" "$want" "$5"
        check_eq "mapping window 600 by 450" "600 450" "$(($7 - $5)) $(($8 - $6))"
        check_eq "mapping window at 144 DPI" 144 "$(value dpi "$(driver dpi "$map")")"
        # Its controls at their 96-DPI places times 1.5.
        local c
        for c in "1005:420 15 444 39" "1006:450 15 570 60" "1001:15 60 585 105" "1002:15 120 293 165" \
            "1003:308 120 585 165"; do
            check_eq "control ${c%%:*} at its scaled place" "${c#*:}" "$(value rect "$(driver child "$map" "${c%%:*}")")"
        done
    else
        fail "M opens the mapping window"
    fi
    scaled_stop
}

# 64 rows at 150% make a view of 1515 px, taller than the 1200 px screen: the window is as
# tall as the screen allows, a scroll bar stands beside the 1200 px wide view, the wheel
# scrolls it, and the tiles and the button are where the scrolled view has them.
test_hidpi_long() {
    begin hidpi-long
    scaled_start 144 joystick:56:4:1 "$E2E_OUT/hidpi-long" || return
    local n=64 h=$APP_HWND info
    info=$(driver info "$h")
    # shellcheck disable=SC2086
    set -- $(value client "$info") $(value window "$info")
    local client_w=$1 client_h=$2 bottom=$6
    check_eq "the view keeps its width beside the scroll bar" 1200 "$client_w"
    check_true "the window ends within the screen ($bottom)" [ "$bottom" -le 1200 ]
    check_true "shorter than the view, so it scrolls ($client_h)" [ "$client_h" -lt 1515 ]
    check_true "a vertical scroll bar (style $(value style "$info"))" \
        [ $((0x$(value style "$info") & 0x00200000)) -ne 0 ]
    expect_tiles "the top of the view: all tiles white" 24 "$(pattern 24)"
    # Down to the end: the wheel stops where the view's bottom meets the window's.
    driver wheel "$h" -120 30 >/dev/null
    local scroll=$((1515 - client_h))
    # Tile 55 (BTN56) is {870, 870, 945, 945} in the view, tile 63 {870, 990, 945, 1065}.
    if wait_for "scrolled to the end" 5 pixel_is "$h" 871 $((990 - scroll)) 000000; then
        pass "scrolled to the end: tile 63's frame at y $((990 - scroll))"
    else
        fail "scrolled to the end: $(driver pixel "$h" 871 $((990 - scroll)))"
    fi
    pad "button 0 55 1"
    if wait_for "BTN56 red" 5 pixel_is "$h" 900 $((900 - scroll)) ff0000; then
        pass "BTN56 lights its tile where the scrolled view has it"
    else
        fail "BTN56 lights its tile: $(driver pixel "$h" 900 $((900 - scroll)))"
    fi
    pad "button 0 55 0"
    # The start button {450, 1305, 750, 1365} of the view, clicked where it shows.
    driver click "$h" 600 $((1335 - scroll)) >/dev/null
    if wait_for "armed" 5 grep -q "Start button clicked" "$APP_DIR/stdout.txt"; then
        pass "a click on the scrolled button arms the test"
    else
        fail "a click on the scrolled button arms the test"
    fi
    screen_shot "$SHOTS/hidpi-long-screen.png"
    scaled_stop
}

# --- the windows as the screen shows them ------------------------------------

# controls_on_screen WHAT WIN: every shown control of WIN has its border and its text in the
# screen's pixels where it stands.
controls_on_screen() {
    local out
    out=$(driver controls "$2")
    if [ "$(value hidden "$out")" = 0 ] && [ "${out}" != "" ] && [ "$(value checked "$out")" -gt 0 ]; then
        pass "$1: all $(value checked "$out") controls on the screen"
    else
        fail "$1: $(printf '%s\n' "$out" | grep -E 'ok=0|^error' | tr '\n' ';')"
    fi
}

# frames_apart WHAT WIN...: no two of the windows share a pixel.
frames_apart() {
    local what=$1 a b i j
    shift
    local wins=("$@") rects=()
    for a in "${wins[@]}"; do rects+=("$(value window "$(driver info "$a")")"); done
    for ((i = 0; i < ${#rects[@]}; i++)); do
        for ((j = i + 1; j < ${#rects[@]}; j++)); do
            # shellcheck disable=SC2086
            set -- ${rects[$i]} ${rects[$j]}
            if [ "$1" -lt "$7" ] && [ "$5" -lt "$3" ] && [ "$2" -lt "$8" ] && [ "$6" -lt "$4" ]; then
                fail "$what: ${rects[$i]} and ${rects[$j]} overlap"
                return
            fi
        done
    done
    pass "$what: apart (${rects[*]})"
}

# frames_on_screen WHAT WIN...: each window inside the 1600 by 1200 screen.
frames_on_screen() {
    local what=$1 a
    shift
    for a in "$@"; do
        # shellcheck disable=SC2086
        set -- $(value window "$(driver info "$a")")
        if [ "$1" -lt 0 ] || [ "$2" -lt 0 ] || [ "$3" -gt 1600 ] || [ "$4" -gt 1200 ]; then
            fail "$what: $* leaves the screen"
            return
        fi
    done
    pass "$what: on the screen"
}

SAVE_TEXT_HEIGHT_96=""

hint_is() { [ "$(value text "$(driver text "$1" 1007)")" = "$2" ]; }
control_hidden() { [ "$(value visible "$(driver child "$1" "$2")")" = 0 ]; }

# The main, mapping and analysis windows with the virtual pad, at DPI: in each state a user
# puts them in, every control of the two second windows on the screen; the windows apart
# where the screen has room for them (at 96 DPI all three, at 144 the two second ones), and
# all on the screen.
screens_at() {
    local dpi=$1 map an out
    driver key "$APP_HWND" M >/dev/null
    map=$(value hwnd "$(driver find MappingWindow "Button Mappings" 10000)")
    driver key "$APP_HWND" A >/dev/null
    an=$(value hwnd "$(driver find VantorelAnalysisClass "Controller Analysis" 10000)")
    if [ -z "$map" ] || [ -z "$an" ]; then
        fail "M and A open the mapping and analysis windows"
        return
    fi
    wait_for "both shown" 5 window_visible "$an"
    sleep 1
    frames_on_screen "main, mapping and analysis windows at $dpi DPI" "$APP_HWND" "$map" "$an"
    if [ "$dpi" = 96 ]; then
        frames_apart "main, mapping and analysis windows at 96 DPI" "$APP_HWND" "$map" "$an"
    else
        frames_apart "mapping and analysis windows at $dpi DPI" "$map" "$an"
    fi
    controls_on_screen "idle: mapping window" "$map"
    controls_on_screen "idle: analysis window" "$an"

    # The stick going round while the screen is read: frame after frame copied in.
    (
        local i x y
        for i in $(seq 0 5 720); do
            x=$(awk -v a="$i" 'BEGIN { printf "%d", 30000 * cos(a * 3.14159265358979 / 180) }')
            y=$(awk -v a="$i" 'BEGIN { printf "%d", 30000 * sin(a * 3.14159265358979 / 180) }')
            pad_nowait "axis 0 0 $x" "axis 0 1 $y"
            sleep 0.02
        done
    ) &
    local mover=$!
    sleep 0.5
    controls_on_screen "input moving: analysis window" "$an"
    controls_on_screen "input moving: mapping window" "$map"
    wait "$mover"
    pad "axis 0 0 0" "axis 0 1 0"

    # A test running: its frames copied in too.
    local bx=$((400 * dpi / 96)) by=$((570 * dpi / 96))
    driver click "$APP_HWND" "$bx" "$by" >/dev/null
    pad "press 0 0 20"
    if wait_for "test running" 5 grep -q "Test starting" "$APP_DIR/stdout.txt"; then
        controls_on_screen "test running: analysis window" "$an"
    else
        fail "test running: the test starts"
    fi
    wait_for "Test complete" 15 grep -q "Test states reset" "$APP_DIR/stdout.txt" || true

    # A selection: the line saying what to click, then the pair on the screen for its pause.
    driver bmclick "$map" 1002 >/dev/null
    check_eq "selection: what to do next" "Click the tile to copy from in the main window" \
        "$(value text "$(driver text "$map" 1007)")"
    controls_on_screen "selection: mapping window" "$map"
    # Tiles 5 and 6 lie right of the prompt panel, which covers the view's top-left.
    local t5x=$(((20 + 5 * 80 + 25) * dpi / 96)) t6x=$(((20 + 6 * 80 + 25) * dpi / 96)) ty=$(((100 + 12) * dpi / 96))
    driver click "$APP_HWND" "$t5x" "$ty" >/dev/null
    check_true "selection: the next line once the source is chosen" \
        wait_for "target hint" 5 hint_is "$map" "Now click the tile to copy it onto"
    local tiles
    tiles=$(value tiles "$(driver clicktiles "$APP_HWND" "$t6x" "$ty" 250 8 screen)")
    check_eq "the chosen pair on the screen during the pause" "GM" "${tiles:5:2}"
    wait_for "selection ends" 5 title_is "$map" "Button Mappings"
    controls_on_screen "after the selection: mapping window with its list" "$map"
    local item
    item=$(value text "$(driver listitem "$map" 1008 0)")
    check_true "the list holds the mapping ($item)" test "${item% (duplicate)}" != "$item"

    # Save Report: the answer on the window, where a screen reader reads it.
    driver bmclick "$an" 2020 >/dev/null
    if wait_for "report saved" 5 grep -q '^Report saved: vantorel-report.txt' "$APP_DIR/stdout.txt"; then
        local status
        status=$(value text "$(driver text "$an" 2030)")
        check_true "after Save Report the window says so ($status)" \
            test "${status#Report saved: vantorel-report.txt (}" != "$status"
    else
        fail "Save Report"
    fi
    sleep 0.3
    controls_on_screen "after Save Report: analysis window" "$an"
    out=$(driver controls "$an")
    local h
    h=$(printf '%s\n' "$out" | sed -n 's/^control=2020 .* text_height=\([0-9]*\) .*/\1/p')
    if [ "$dpi" = 96 ]; then
        SAVE_TEXT_HEIGHT_96=$h
    elif [ -n "$SAVE_TEXT_HEIGHT_96" ]; then
        check_true "Save Report's text taller at $dpi DPI ($h px against $SAVE_TEXT_HEIGHT_96)" \
            [ "${h:-0}" -gt "$SAVE_TEXT_HEIGHT_96" ]
    fi
    driver shot "$an" "$SHOTS/analysis-window-$dpi.ppm" screen >/dev/null
    convert "$SHOTS/analysis-window-$dpi.ppm" "$SHOTS/analysis-window-$dpi.png" 2>/dev/null
    driver shot "$map" "$SHOTS/mapping-window-$dpi.ppm" screen >/dev/null
    convert "$SHOTS/mapping-window-$dpi.ppm" "$SHOTS/mapping-window-$dpi.png" 2>/dev/null
    import -display "$DISPLAY" -window root "$SHOTS/screens-$dpi.png" 2>/dev/null

    # No controller: the window empties and shrinks, its buttons still on the screen.
    unplug 0
    check_true "no controller: the motors' buttons go" wait_for "motors hidden" 10 control_hidden "$an" 2011
    sleep 0.5
    controls_on_screen "no controller: analysis window" "$an"
    frames_on_screen "no controller: all on the screen" "$APP_HWND" "$map" "$an"
}

test_screens() {
    begin screens
    services_start gamepad || { fail "virtual pad"; return; }
    app_start "$E2E_OUT/screens" || return
    screens_at 96
    app_close
    services_stop
}

test_screens_hidpi() {
    begin screens-hidpi
    scaled_start 144 gamepad "$E2E_OUT/screens-hidpi" || return
    screens_at 144
    scaled_stop
}

# --- the pad's inputs named as printed on it ---------------------------------

# printed_shown TILE NAME FILL HEIGHT: tile TILE's upper part shows NAME as the
# program draws it in that font.
printed_shown() {
    local i=$1 l=$((20 + 80 * ($1 % 8))) t=$((100 + 80 * ($1 / 8)))
    text_shown $((l + 1)) $((t + 3)) $((l + 49)) $((t + 24)) $((l + 1)) $((t + 1)) $((l + 49)) $((t + 25)) \
        0x8825 "$4" 400 000000 "$2" "$3"
}

# printed_either TILE NAME FILL: in the small font (Arial -10), or the smallest
# (-8) for a name the small one cannot fit in the tile.
printed_either() { printed_shown "$1" "$2" "$3" -10 || printed_shown "$1" "$2" "$3" -8; }

# expect_printed TILE NAME [FILL]: the name printed on the pad, centred in the
# upper part of tile TILE.
expect_printed() {
    local fill=${3:-ffffff}
    if wait_for "tile $1 reads '$2'" 5 printed_either "$1" "$2" "$fill"; then
        pass "tile $1 reads '$2'"
    else
        fail "tile $1 reads '$2'"
    fi
}

# save_report: opens the analysis window with A and clicks Save Report; the
# report's text, or nothing.
save_report() {
    driver key "$APP_HWND" A >/dev/null
    local win
    win=$(value hwnd "$(driver find VantorelAnalysisClass "Controller Analysis" 10000)")
    [ -n "$win" ] || return 1
    wait_for "analysis visible" 5 window_visible "$win"
    driver bmclick "$win" 2020 >/dev/null
    wait_for "report saved" 5 grep -q '^Report saved: vantorel-report.txt' "$APP_DIR/stdout.txt" || return 1
    tr -d '\r' <"$APP_DIR/vantorel-report.txt"
}

# expect_report_lines REPORT LINE...: each line is in the report as it stands.
expect_report_lines() {
    local report=$1 line
    shift
    for line in "$@"; do
        if printf '%s\n' "$report" | grep -qxF -- "$line"; then pass "report: $line"; else fail "report lacks: $line"; fi
    done
}

# As a DualShock 4 (054c:05c4), the shape Wine gives it: BTN1..BTN13 (tiles
# 0-12), X, Y, Z, Rx, Ry, Rz (13-18), the hat (19-22). The database's row
# numbers HID button 2 b1, south: Cross.
test_names_ds4() {
    begin names-ds4
    services_start joystick:13:6:1:054c:05c4 || { fail "virtual joystick posing as a DualShock 4"; return; }
    check_eq "Wine reports the IDs it poses with" "054C 05C4" "$PAD_VID $PAD_PID"
    app_start "$E2E_OUT/names-ds4" || return
    local n=23
    expect_tiles "at rest every tile white" $n "$(pattern $n)"
    local t
    for t in 0:Square 1:Cross 2:Circle 3:Triangle 4:L1 5:R1 8:Share 9:Options 10:L3 11:R3 12:PS \
        13:LX 14:LY 15:RX 16:L2 17:R2 18:RY 19:Up 22:Left; do
        expect_printed "${t%%:*}" "${t#*:}"
    done
    pad "button 0 1 1"
    expect_tiles "HID button 2 lights BTN2" $n "$(pattern $n 1)"
    expect_printed 1 Cross ff0000
    pad "button 0 1 0"
    expect_text "the device text says the layout" 20 $((170 + 80 * 3 + 20)) 730 $((170 + 80 * 3 + 80)) 20 \
        $((170 + 80 * 3 + 20)) 730 $((170 + 80 * 3 + 40)) 0x8820 -16 400 000000 \
        "Inputs: 23 (13 buttons, 10 values) - Layout: PS4 Controller (Sony)"
    screen_shot "$SHOTS/names-ds4-screen.png"
    local report
    report=$(save_report) || fail "the report is saved"
    printf '%s\n' "$report" | sed 's/^/    report: /' >&2
    expect_report_lines "$report" "layout: PS4 Controller (030000004c050000c405000000000000) face=Sony" \
        "input BTN1: Square" "input BTN2: Cross" "input BTN3: Circle" "input BTN4: Triangle" "input BTN5: L1" \
        "input BTN10: Options" "input BTN13: PS" "input AXIS51: L2" "input AXIS53: Right Stick Y" \
        "input UP: D-pad Up"
    check_true "the left stick's line" grep -q '^stick Left Stick: ' <<<"$report"
    check_true "the right stick's line" grep -q '^stick Right Stick: ' <<<"$report"
    check_true "L2's line" grep -q '^value L2: ' <<<"$report"
    check_true "R2's line" grep -q '^value R2: ' <<<"$report"
    app_close
    services_stop
}

# As a Switch Pro Controller (057e:2009): 14 buttons, X, Y, Z, Rx and a hat.
# The south button is B, the east A.
test_names_switch_pro() {
    begin names-switch-pro
    services_start joystick:14:4:1:057e:2009 || { fail "virtual joystick posing as a Switch Pro Controller"; return; }
    app_start "$E2E_OUT/names-switch-pro" || return
    local n=22
    expect_tiles "at rest every tile white" $n "$(pattern $n)"
    local t
    for t in 0:B 1:A 2:Y 3:X 4:L 5:R 6:ZL 7:ZR 8:Minus 9:Plus 12:Home 13:Capture; do
        expect_printed "${t%%:*}" "${t#*:}"
    done
    local report
    report=$(save_report) || fail "the report is saved"
    expect_report_lines "$report" "layout: Nintendo Switch Pro Controller (030000007e0500000920000000000000) face=Nintendo" \
        "input BTN1: B" "input BTN2: A" "input BTN3: Y" "input BTN4: X" "input BTN7: ZL" "input BTN9: Minus" \
        "input BTN10: Plus" "input BTN13: Home" "input BTN14: Capture"
    app_close
    services_stop
}

# The default joystick has no row: DirectInput's names. A row of the user's in
# the working directory renames it; the bad rows beside it are counted.
test_names_user_row() {
    begin names-user-row
    services_start joystick:12:6:1 || { fail "virtual joystick"; return; }
    app_start "$E2E_OUT/names-none" || return
    local t
    for t in 0:Button\ 1 11:Button\ 12 12:X\ Axis 14:Z\ Axis 15:X\ Rotation; do
        expect_printed "${t%%:*}" "${t#*:}"
    done
    local report
    report=$(save_report) || fail "the report is saved"
    expect_report_lines "$report" "layout: none" "input BTN1: Button 1" "input AXIS48: X Axis"
    app_close
    mkdir -p "$E2E_OUT/names-user-row"
    printf '%s\r\n' "# my stick" \
        "03000000091200000076000000000000,My Stick,a:b1,b:b0,start:b11,leftx:a2,platform:Windows," \
        "03000000091200000076000000000000,Bad Row,a:bx," >"$E2E_OUT/names-user-row/gamecontrollerdb.txt"
    KEEP_DIR=1 app_start "$E2E_OUT/names-user-row" || return
    for t in 0:B 1:A 11:Start 14:LX 12:X\ Axis; do
        expect_printed "${t%%:*}" "${t#*:}"
    done
    app_close
    check_true "one stdout line for the user's file" \
        grep -qx 'Controller database: gamecontrollerdb.txt: 1 row read, 1 skipped' <(test_stdout)
    services_stop
}

main() {
    trap e2e_cleanup EXIT
    xvfb_start || exit 1
    prefix_create
    services_start "" || exit 1
    selected window && test_window
    selected resources && test_resources
    selected splash && test_splash
    selected mapping-window && test_mapping_window
    services_stop
    selected hid-joystick && test_hid_joystick
    selected rest-first-report && test_rest_first_report
    selected rest-held && test_rest_held
    selected two-hats && test_two_hats
    selected xinput-pad && test_xinput_pad
    selected analysis && test_analysis
    selected actuation && test_actuation
    selected score-file && test_score_file
    selected mapping && test_mapping
    selected measure-rate && test_measure_rate
    selected measure-presses && test_measure_presses
    selected measure-values && test_measure_values
    selected rows-40 && test_tall_view 32
    selected rows-64 && test_tall_view 56
    selected hotplug-joystick && test_hotplug_joystick
    selected hotplug-xinput && test_hotplug_xinput
    selected choose-controller && test_choose_controller
    selected plug-cycles && test_plug_cycles
    selected screens && test_screens
    selected names-ds4 && test_names_ds4
    selected names-switch-pro && test_names_switch_pro
    selected names-user-row && test_names_user_row
    # Last: they change the prefix's display scale, which the other tests keep at 96 DPI.
    selected hidpi && test_hidpi
    selected hidpi-long && test_hidpi_long
    selected screens-hidpi && test_screens_hidpi

    echo
    if [ "$E2E_FAILED" -gt 0 ]; then
        echo "failures:$E2E_FAILURES"
    fi
    echo "e2e: $E2E_PASSED passed, $E2E_FAILED failed"
    [ "$E2E_FAILED" -eq 0 ]
}

# Everything runs from here, so an edit of this file during a run cannot derail it.
main "$@"
exit $?
