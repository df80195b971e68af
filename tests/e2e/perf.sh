#!/usr/bin/env bash
# Measurements of vantorel.exe under Wine, side by side in one run. They
# report figures; none of them fails the build.
#
#   start-up     process start to the window showing, against bare_window.exe
#   paint        one full WM_PAINT of 64 tiles, driven by the driver; and
#                inside paint_probe.exe, a whole frame, a one-tile change, a
#                copy of the kept frame and the bare window's fill
#   rates        CPU of the exe and of bare_reader.exe side by side while
#                the pad sends 250, 1000, 4000 reports/s and as many as the
#                virtual controller can; paints a second and the time from a
#                change to the screen at each rate
#   idle         CPU over 30 s with a HID pad, an XInput pad and the splash,
#                against bare_window.exe beside it
#   burst        presses counted by the actuation test out of a fast burst
#
# usage: perf.sh [runs, default 5]
# Writes build/e2e-perf/perf.txt (and perf.md, the README's rows).
set -u

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
: "${E2E_OUT:=$ROOT/build/e2e-perf}"
RUNS=${1:-5}
export E2E_OUT
mkdir -p "$E2E_OUT"
# shellcheck source=lib.sh
. "$HERE/lib.sh"
CURRENT_TEST=perf
REPORT="$E2E_OUT/perf.txt"
: >"$REPORT"

say() { echo "$*" | tee -a "$REPORT"; }

# median and spread (min..max) of numbers on stdin
stats() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "n/a"; exit } m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f (%.2f..%.2f, n=%d)\n", m, v[1], v[NR], NR }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "n/a"; exit } m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f\n", m }'; }

main() {
trap e2e_cleanup EXIT
xvfb_start || exit 1
prefix_create
say "machine: $(nproc) cores, $(uname -r), $(wine --version 2>/dev/null)"

window_gone() { [ -z "$(value hwnd "$(driver find VantorelClass - 0)")" ]; }
floods_done() { grep -c '^flood done' "$VJOY_STATUS" 2>/dev/null; }
floods_above() { [ "$(floods_done)" -gt "$1" ]; }

# Linux process id of a program of this prefix, by its exe name.
exe_unix_pid() {
    local p
    for p in $(pgrep -f "$1"); do
        if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" &&
            [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "$1" ]; then
            echo "$p"
            return 0
        fi
    done
    return 1
}
reader_start() {
    mkdir -p "$E2E_OUT/reader"
    (cd "$E2E_OUT/reader" && wine "$E2E_TOOLS/bare_reader.exe" >out.txt 2>&1) &
    READER_HWND=$(value hwnd "$(driver find BareReaderClass - 30000)")
    READER_UPID=$(exe_unix_pid bare_reader.exe)
    [ -n "$READER_HWND" ]
}
reader_count() { value result "$(driver ask "$READER_HWND" 0x8000)"; }
reader_stop() {
    driver close "$READER_HWND" >/dev/null
    wait_for "bare reader closed" 10 sh -c "! kill -0 $READER_UPID 2>/dev/null"
}

# --- start-up -------------------------------------------------------------
startup_runs() {
    local exe=$1 i out h
    mkdir -p "$E2E_OUT/startup"
    for i in $(seq 1 "$RUNS"); do
        rm -f "$E2E_OUT/startup/top_scores.bin"
        # To a file, not a pipe: under Wine the started program inherits the
        # driver's stdout and would hold a pipe open until it exits.
        (cd "$E2E_OUT/startup" && wine "$E2E_TOOLS/vdriver.exe" launch "$exe" VantorelClass 30000 >launch.txt 2>&1)
        out=$(tr -d '\r' <"$E2E_OUT/startup/launch.txt")
        h=$(value hwnd "$out")
        value startup_ms "$out"
        [ -n "$h" ] && driver close "$h" >/dev/null
        wait_for "closed" 10 window_gone
    done
}
services_start "" || exit 1
# One warm-up each, so neither pays for loading Wine's DLLs the first time.
RUNS_SAVED=$RUNS
RUNS=1
startup_runs "$E2E_TOOLS/bare_window.exe" >/dev/null
startup_runs "$VANTOREL_EXE" >/dev/null

RUNS=$RUNS_SAVED

# The cost of the driver's round trip alone: a paint of the bare window.
(cd "$E2E_OUT/startup" && wine "$E2E_TOOLS/vdriver.exe" launch "$E2E_TOOLS/bare_window.exe" VantorelClass 30000 >launch.txt 2>&1)
bh=$(value hwnd "$(tr -d '\r' <"$E2E_OUT/startup/launch.txt")")
if [ -n "$bh" ]; then
    bare_paints=""
    for i in $(seq 1 "$RUNS"); do bare_paints="$bare_paints $(value median_ms "$(driver paint "$bh" 200)")"; done
    say "paint_bare_window_ms: $(printf '%s\n' $bare_paints | stats) per frame (the round trip and a grey fill)"
    driver close "$bh" >/dev/null
    wait_for "closed" 10 window_gone
fi
# The frames' own cost, timed inside one process (no round trip): a whole
# 64-tile frame, a frame where one tile changed, a paint that only copies the
# kept frame (uncovering the window), and the bare window's grey fill.
for i in $(seq 1 "$RUNS"); do
    (cd "$E2E_OUT/startup" && wine "$E2E_TOOLS/paint_probe.exe" 200 2>>"$E2E_OUT/driver.err" | tr -d '\r') >"$E2E_OUT/probe$i.txt"
done
for what in whole_frame one_tile copy_only bare_window; do
    say "probe_${what}_us: $(for i in $(seq 1 "$RUNS"); do value "${what}_median_us" "$(cat "$E2E_OUT/probe$i.txt")"; done | stats) median per paint, 90th percentile $(for i in $(seq 1 "$RUNS"); do value "${what}_p90_us" "$(cat "$E2E_OUT/probe$i.txt")"; done | median)"
done
bare=$(startup_runs "$E2E_TOOLS/bare_window.exe" | stats)
ours=$(startup_runs "$VANTOREL_EXE" | stats)
say "startup_bare_ms: $bare"
say "startup_vantorel_ms: $ours"

# --- paint and CPU with the 64-row joystick --------------------------------
services_start joystick:56:4:1 || exit 1
app_start "$E2E_OUT/app" || exit 1
driver resize "$APP_HWND" 800 900 >/dev/null
sleep 1
paints=""
for i in $(seq 1 "$RUNS"); do
    out=$(driver paint "$APP_HWND" 200)
    paints="$paints $(value median_ms "$out")"
done
say "paint_64_tiles_ms: $(printf '%s\n' $paints | stats) per frame, median of 200 frames per run"

app_close

# --- 60 controls at full rate: late or lost? -------------------------------
# 56 buttons and 4 axes changing 1000 times a second offer some 60,000
# reports/s, more than winebus hands on as they come. The reader is left to
# drain its queue after the flood before it is asked how many arrived.
reader_start || exit 1
before_flood=$(floods_done)
pad_nowait "flood 0 3000 1000"
wait_for "flood done" 30 floods_above "$before_flood"
flood=$(grep '^flood done' "$VJOY_STATUS" | tail -n1)
drain_start=$(date +%s%N)
last=-1
now=$(reader_count)
while [ "$now" != "$last" ]; do
    last=$now
    sleep 1
    now=$(reader_count)
done
drain_ms=$((($(date +%s%N) - drain_start) / 1000000 - 1000))
say "drain_60_controls: $now reports reached the reader of $(value changes "$(echo "$flood" | tr ' ' '\n')") changes ($flood); the last about $drain_ms ms after the flood ended"
reader_stop

# --- CPU, paints and latency at steady report rates ------------------------
# The 12-button, 2-axis joystick's flood changes every button and axis HZ
# times a second, one report per change: 14 x HZ reports/s. 1000 updates a
# second is as fast as the virtual controller goes; winebus passes that on in
# full. Beside the program runs bare_reader.exe, which only reads each report,
# so both get the same reports at the same time.
RATES="250 1000 4000 max"
hz_for() { if [ "$1" = max ]; then echo 1000; else echo $(($1 / 14)); fi; }
ms_of_ticks() { echo $(($1 * 1000 / $(getconf CLK_TCK))); }
services_start joystick:12:2:1 || exit 1
reader_start || exit 1
app_start "$E2E_OUT/app" || exit 1
upid=$(app_unix_pid)
if [ -z "$upid" ] || [ -z "$READER_UPID" ]; then
    say "rates: a Wine process was not found"
else
    for rate in $RATES; do
        hz=$(hz_for "$rate")
        before_flood=$(floods_done)
        pad_nowait "flood 0 9000 $hz"
        sleep 0.5
        r0=$(reader_count); a0=$(cpu_ticks "$upid"); b0=$(cpu_ticks "$READER_UPID")
        sleep 8
        r1=$(reader_count); a1=$(cpu_ticks "$upid"); b1=$(cpu_ticks "$READER_UPID")
        wait_for "flood done" 30 floods_above "$before_flood"
        ours=$(ms_of_ticks $((a1 - a0))); bare=$(ms_of_ticks $((b1 - b0)))
        per_s=$(((r1 - r0) / 8))
        ratio=$(awk -v a="$ours" -v b="$bare" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }')
        say "rate_$rate: $per_s reports/s; cpu over 8 s: vantorel $ours ms ($((ours / 80))%), bare reader $bare ms ($((bare / 80))%), ratio $ratio"
    done
fi
check_eq "responsive after the floods" 1 "$(value exists "$(driver info "$APP_HWND")")"
app_close

# Paints counted from Wine's own trace of BeginPaint (a few lines a frame),
# in a run of their own so that the trace costs the CPU figures nothing. The
# latency is from the line written to the controller to the pixel turning red
# on the screen, with the hat (which the flood leaves alone) as the input.
WINEDEBUG=trace+win app_start "$E2E_OUT/app-paints" || exit 1
pad "hat 0 0 1"
sleep 0.3
hat_tile=$(tiles 18 | awk '{ print index($0, "R") - 1 }')
pad "hat 0 0 0"
read -r hat_x hat_y <<<"$(tile_centre "${hat_tile:-14}")"
for rate in idle $RATES; do
    if [ "$rate" != idle ]; then
        before_flood=$(floods_done)
        pad_nowait "flood 0 6000 $(hz_for "$rate")"
        sleep 0.5
    fi
    p0=$(grep -c 'NtUserBeginPaint' "$APP_DIR/stderr.txt")
    sleep 4
    p1=$(grep -c 'NtUserBeginPaint' "$APP_DIR/stderr.txt")
    lat=$(driver latency "$APP_HWND" "$hat_x" "$hat_y" "$VJOY_FIFO" "hat 0 0 1" "hat 0 0 0" 15)
    [ "$rate" != idle ] && wait_for "flood done" 30 floods_above "$before_flood"
    say "paints_$rate: $(((p1 - p0) / 4)) paints/s; report to screen: median $(value median_ms "$lat") ms, max $(value max_ms "$lat") ms ($(value samples "$lat") samples)"
done
app_close
reader_stop

# --- burst ----------------------------------------------------------------
for burst in 200 1000; do
    app_start "$E2E_OUT/burst" || exit 1
    driver click "$APP_HWND" 400 570 >/dev/null
    wait_for "armed" 5 grep -q "start_test finished" "$APP_DIR/stdout.txt"
    t0=$(date +%s%N)
    pad_nowait "press 0 0 $burst" "sync burst$burst"
    wait_for "burst sent" 20 grep -qx "sync burst$burst" "$VJOY_STATUS"
    sent_ms=$((($(date +%s%N) - t0) / 1000000))
    wait_for "Test complete" 15 grep -q "Test complete" "$APP_DIR/stdout.txt"
    counted=$(sed -n 's/^Test complete: count=\([0-9]*\).*/\1/p' "$APP_DIR/stdout.txt" | tr -d '\r')
    say "burst_$burst: counted ${counted:-none} of $burst presses (sent in ${sent_ms} ms)"
    app_close
done

# --- idle -----------------------------------------------------------------
# 30 s with nothing changing, bare_reader.exe beside the program: what the
# reader costs is Wine's own housekeeping.
idle_run() {
    local what=$1 devices=$2 upid a0 a1 b0 b1
    services_start "$devices" || return 1
    reader_start || return 1
    app_start "$E2E_OUT/idle" || return 1
    upid=$(app_unix_pid)
    # Past the few seconds in which the program looks again after the device notices that
    # come with its start.
    sleep 5
    a0=$(cpu_ticks "$upid"); b0=$(cpu_ticks "$READER_UPID")
    sleep 30
    a1=$(cpu_ticks "$upid"); b1=$(cpu_ticks "$READER_UPID")
    say "idle_$what: cpu over 30 s: vantorel $(ms_of_ticks $((a1 - a0))) ms, bare reader $(ms_of_ticks $((b1 - b0))) ms"
    app_close
    reader_stop
}
idle_run hid_pad joystick:12:2:1
idle_run xinput_pad gamepad
idle_run splash ""

services_stop

echo
cat "$REPORT"
}

# Everything runs from here, so an edit of this file during a run cannot derail it.
main "$@"
exit $?
