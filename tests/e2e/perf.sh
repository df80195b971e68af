#!/usr/bin/env bash
# Measurements of vantorel.exe under Wine, side by side in one run. They
# report figures; none of them fails the build.
#
#   startup      process start to the window showing, against bare_window.exe
#   paint        one full WM_PAINT of 64 tiles, driven by the driver; and
#                inside paint_probe.exe, a whole frame, a one-tile change, a
#                copy of the kept frame and the bare window's fill
#   drain        60 controls at full rate: how many reports arrive, how late
#   rates        CPU of the exe, of bare_reader.exe and of presenting_reader.exe
#                side by side under two
#                streams of reports: "buttons" (every button and axis toggles
#                at each update) at 250, 1000, 4000 reports/s and as many as
#                the virtual controller can, and "axes" (every report moves an
#                axis to a new value, so a tile's value text and bar change at
#                every report) at 250, 1000 and as many as it can; the paints
#                a second and the time from a change to the screen under each;
#                and the exe's CPU at 1,000 reports/s with its analysis window
#                open, against the same window closed
#   burst        presses counted by the actuation test out of a fast burst
#   idle         CPU over 30 s with a HID pad, an XInput pad and the splash,
#                against bare_reader.exe beside it
#
# presenting_reader.exe is the floor of a visible tester: it reads each report
# as the bare reader does, decodes its buttons and presents one 50x50 change at
# most 60 times a second. Every CPU figure is a ratio to it (and the bare
# reader's figure beside it) in the same window of the same run; each is taken
# RUNS times and the median is reported with the range seen.
#
# usage: perf.sh [runs, default 5]
#   PERF_ONLY="rates idle" perf.sh   runs only the sections named
#   PERF_STREAMS="button" PERF_ANALYSIS_STREAMS="" perf.sh   the rates of those streams only
# Writes build/e2e-perf/perf.txt, and the per-run figures beside it
# (rates.tsv, paints.tsv, idle.tsv).
set -u

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
: "${E2E_OUT:=$ROOT/build/e2e-perf}"
RUNS=${1:-5}
PERF_ONLY=${PERF_ONLY:-startup paint drain rates burst idle}
export E2E_OUT
mkdir -p "$E2E_OUT"
# shellcheck source=lib.sh
. "$HERE/lib.sh"
CURRENT_TEST=perf
REPORT="$E2E_OUT/perf.txt"
: >"$REPORT"

say() { echo "$*" | tee -a "$REPORT"; }
wanted() { case " $PERF_ONLY " in *" $1 "*) return 0 ;; esac; return 1; }

# median and spread (min..max) of numbers on stdin
stats() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "n/a"; exit } m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f (%.2f..%.2f, n=%d)\n", m, v[1], v[NR], NR }'; }
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "n/a"; exit } m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; printf "%.2f\n", m }'; }
# column N of the rows of a .tsv whose first columns match the key (stream, rate)
column_of() { awk -F'\t' -v s="$2" -v r="$3" -v c="$4" '$2 == s && $3 == r { print $c }' "$1"; }

main() {
trap e2e_cleanup EXIT
xvfb_start || exit 1
prefix_create
say "machine: $(nproc) cores, $(uname -r), $(wine --version 2>/dev/null)"

window_gone() { [ -z "$(value hwnd "$(driver find VantorelClass - 0)")" ]; }
floods_done() { grep -c '^flood done' "$VJOY_STATUS" 2>/dev/null; }
floods_above() { [ "$(floods_done)" -gt "$1" ]; }

# Linux process id of a program of this prefix, by its exe name (the kernel keeps 15 characters of it).
exe_unix_pid() {
    local p
    for p in $(pgrep -f "$1"); do
        if tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" &&
            [ "$(cat "/proc/$p/comm" 2>/dev/null)" = "${1:0:15}" ]; then
            echo "$p"
            return 0
        fi
    done
    return 1
}
# A reader tool started in a folder of its own: TOOL_HWND and TOOL_UPID, once its window shows.
tool_start() {
    local exe=$1 class=$2 dir=$3
    mkdir -p "$E2E_OUT/$dir"
    (cd "$E2E_OUT/$dir" && wine "$E2E_TOOLS/$exe" >out.txt 2>&1) &
    TOOL_HWND=$(value hwnd "$(driver find "$class" - 30000)")
    TOOL_UPID=$(exe_unix_pid "$exe")
    [ -n "$TOOL_HWND" ]
}
tool_stop() {
    driver close "$1" >/dev/null
    wait_for "$3 closed" 10 sh -c "! kill -0 $2 2>/dev/null"
}
reader_start() {
    tool_start bare_reader.exe BareReaderClass reader
    READER_HWND=$TOOL_HWND
    READER_UPID=$TOOL_UPID
    [ -n "$READER_HWND" ]
}
reader_count() { value result "$(driver ask "$READER_HWND" 0x8000)"; }
# The presenting reader runs beside the bare one whenever that one does.
present_start() {
    tool_start presenting_reader.exe PresentingReaderClass present
    PRESENT_HWND=$TOOL_HWND
    PRESENT_UPID=$TOOL_UPID
    [ -n "$PRESENT_HWND" ]
}
present_stop() { tool_stop "$PRESENT_HWND" "$PRESENT_UPID" "presenting reader"; }
# Until the reader has had no report for a second: what winebus still held of the last flood
# (at the top rate it falls behind) must not be counted in the next one's window.
reader_settle() {
    local last=-1 now
    now=$(reader_count)
    while [ "$now" != "$last" ]; do
        last=$now
        sleep 1
        now=$(reader_count)
    done
}
reader_stop() { tool_stop "$READER_HWND" "$READER_UPID" "bare reader"; }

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
if wanted startup || wanted paint; then
services_start "" || exit 1
# One warm-up each, so neither pays for loading Wine's DLLs the first time.
RUNS_SAVED=$RUNS
RUNS=1
startup_runs "$E2E_TOOLS/bare_window.exe" >/dev/null
startup_runs "$VANTOREL_EXE" >/dev/null
RUNS=$RUNS_SAVED
fi

if wanted paint; then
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
fi

if wanted startup; then
bare=$(startup_runs "$E2E_TOOLS/bare_window.exe" | stats)
ours=$(startup_runs "$VANTOREL_EXE" | stats)
say "startup_bare_ms: $bare"
say "startup_vantorel_ms: $ours"
fi

# --- paint with the 64-row joystick ----------------------------------------
if wanted paint; then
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
fi

# --- 60 controls at full rate: late or lost? -------------------------------
# 56 buttons and 4 axes changing 1000 times a second offer some 60,000
# reports/s, more than winebus hands on as they come. The reader is left to
# drain its queue after the flood before it is asked how many arrived.
if wanted drain; then
services_start joystick:56:4:1 || exit 1
reader_start || exit 1
before_flood=$(floods_done)
pad_nowait "flood 0 3000 1000"
wait_for "flood done" 30 floods_above "$before_flood"
flood=$(grep '^flood done' "$VJOY_STATUS" | tail -n1)
drain_start=$(date +%s%N)
reader_settle
now=$(reader_count)
drain_ms=$((($(date +%s%N) - drain_start) / 1000000 - 1000))
say "drain_60_controls: $now reports reached the reader of $(value changes "$(echo "$flood" | tr ' ' '\n')") changes ($flood); the last about $drain_ms ms after the flood ended"
reader_stop
fi

# --- CPU, paints and latency under steady streams of reports ---------------
# The joystick has 12 buttons, 4 axes and a hat. The streams, one report per
# change:
#   button     button 1 toggles at each update: at 250 and 1000 updates a
#              second, a press or a release in every report;
#   axis       axis 0 moves to a new value at each update, 1000 a second, so
#              its tile's value text and bar change at every report;
#   buttons11  buttons 1 to 11 toggle at each of 1000 updates a second: 11
#              reports an update, the most the virtual controller sends
#              ("max"; winebus passes on some 8,500 of them a second).
# Beside the program run bare_reader.exe, which only reads each report, and
# presenting_reader.exe, which also decodes and presents, so all three get the
# same reports at the same time. The "analysis" rows are the program at 1,000
# reports/s with its controller analysis window open.
STREAMS=${PERF_STREAMS:-button axis buttons11}
ANALYSIS_STREAMS=${PERF_ANALYSIS_STREAMS-button axis}
rates_of() { case $1 in button) echo "250 1000" ;; axis) echo 1000 ;; *) echo max ;; esac; }
hz_for() { if [ "$2" = max ]; then echo 1000; else echo "$2"; fi; }
# The controller's command for a stream: what moves, for how long (ms), how often.
stream_command() {
    case $1 in
    button) echo "flood 0 $2 $3 1" ;;
    axis) echo "sweep 0 $2 $3 1" ;;
    *) echo "flood 0 $2 $3 11" ;;
    esac
}
# CPU time of a process, all of its threads, in nanoseconds: the scheduler's own account, where
# /proc/PID/stat counts in 10 ms ticks (a figure of 60 ms over 8 s would be six of them).
# (%.0f: mawk's %d stops at 2^31 ns, about two seconds.)
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }
ms_of_ns() { awk -v n="$1" 'BEGIN { printf "%.1f", n / 1000000 }'; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }

if wanted rates; then
RATES_TSV="$E2E_OUT/rates.tsv"
PAINTS_TSV="$E2E_OUT/paints.tsv"
printf 'run\tstream\trate\treports_per_s\tvantorel_ms\treader_ms\tratio_to_reader\tpresenting_ms\tratio\n' >"$RATES_TSV"
printf 'run\tstream\trate\tpaints_per_s\tlatency_median_ms\tlatency_max_ms\tsamples\n' >"$PAINTS_TSV"
services_start joystick:12:4:1 || exit 1
reader_start || exit 1
present_start || exit 1
app_start "$E2E_OUT/app" || exit 1
upid=$(app_unix_pid)
# One stream at one rate: the three processes' CPU over the same 8 s.
rates_sample() {
    local run=$1 stream=$2 rate=$3 label=$4 before_flood r0 r1 a0 a1 b0 b1 c0 c1 ours bare pres
    before_flood=$(floods_done)
    pad_nowait "$(stream_command "$stream" 9000 "$(hz_for "$stream" "$rate")")"
    sleep 0.5
    r0=$(reader_count); a0=$(cpu_ns "$upid"); b0=$(cpu_ns "$READER_UPID"); c0=$(cpu_ns "$PRESENT_UPID")
    sleep 8
    r1=$(reader_count); a1=$(cpu_ns "$upid"); b1=$(cpu_ns "$READER_UPID"); c1=$(cpu_ns "$PRESENT_UPID")
    wait_for "flood done" 30 floods_above "$before_flood"
    reader_settle
    # ms of CPU a second, as the three took them over the same 8 s
    ours=$(ms_of_ns $(((a1 - a0) / 8))); bare=$(ms_of_ns $(((b1 - b0) / 8))); pres=$(ms_of_ns $(((c1 - c0) / 8)))
    printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$run" "$label" "$rate" $(((r1 - r0) / 8)) "$ours" "$bare" \
        "$(ratio_of "$ours" "$bare")" "$pres" "$(ratio_of "$ours" "$pres")" >>"$RATES_TSV"
}
if [ -z "$upid" ] || [ -z "$READER_UPID" ] || [ -z "$PRESENT_UPID" ]; then
    say "rates: a Wine process was not found"
else
    for run in $(seq 1 "$RUNS"); do
        for stream in $STREAMS; do
            for rate in $(rates_of "$stream"); do
                rates_sample "$run" "$stream" "$rate" "$stream"
            done
        done
        driver key "$APP_HWND" A >/dev/null
        if [ -n "$(value hwnd "$(driver find VantorelAnalysisClass "Controller Analysis" 10000)")" ]; then
            sleep 1
            for stream in $ANALYSIS_STREAMS; do rates_sample "$run" "$stream" 1000 "${stream}_analysis"; done
        fi
        driver key "$APP_HWND" A >/dev/null
        sleep 1
    done
fi
check_eq "responsive after the floods" 1 "$(value exists "$(driver info "$APP_HWND")")"
app_close

# Frames counted from Wine's own trace of the window DC's release, which
# ends both a WM_PAINT (EndPaint) and a frame copied straight to the window
# (ReleaseDC), in a run of their own so that the trace costs the CPU figures
# nothing. A frame whose far-apart changes are copied through a DC each counts
# once per DC: these are presents, at most a few a frame. The
# latency is from the line written to the controller to the pixel turning
# red on the screen, with the hat (which neither stream touches) as the input.
WINEDEBUG=trace+win app_start "$E2E_OUT/app-paints" || exit 1
pad "hat 0 0 1"
sleep 0.3
hat_tile=$(tiles 20 | awk '{ print index($0, "R") - 1 }')
pad "hat 0 0 0"
read -r hat_x hat_y <<<"$(tile_centre "${hat_tile:-16}")"
frames_traced() { grep -c 'trace:win:release_dc' "$APP_DIR/stderr.txt"; }
for run in $(seq 1 "$RUNS"); do
    for stream in idle $STREAMS; do
        for rate in $(if [ "$stream" = idle ]; then echo -; else rates_of "$stream"; fi); do
            if [ "$stream" != idle ]; then
                before_flood=$(floods_done)
                pad_nowait "$(stream_command "$stream" 6000 "$(hz_for "$stream" "$rate")")"
                sleep 0.5
            fi
            p0=$(frames_traced)
            sleep 4
            p1=$(frames_traced)
            lat=$(driver latency "$APP_HWND" "$hat_x" "$hat_y" "$VJOY_FIFO" "hat 0 0 1" "hat 0 0 0" 15)
            if [ "$stream" = idle ]; then
                # The floor's time for the same quiet press: its square turns red.
                plat=$(driver latency "$PRESENT_HWND" 25 25 "$VJOY_FIFO" "hat 0 0 1" "hat 0 0 0" 15)
                printf '%s\tpresenting_idle\t-\t-\t%s\t%s\t%s\n' "$run" "$(value median_ms "$plat")" \
                    "$(value max_ms "$plat")" "$(value samples "$plat")" >>"$PAINTS_TSV"
            fi
            if [ "$stream" != idle ]; then
                wait_for "flood done" 30 floods_above "$before_flood"
                reader_settle
            fi
            printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$run" "$stream" "$rate" $(((p1 - p0) / 4)) \
                "$(value median_ms "$lat")" "$(value max_ms "$lat")" "$(value samples "$lat")" >>"$PAINTS_TSV"
        done
    done
done
app_close
present_stop
reader_stop

for stream in $STREAMS; do
    for rate in $(rates_of "$stream"); do
        say "cpu_${stream}_$rate: $(column_of "$RATES_TSV" "$stream" "$rate" 4 | median | cut -d. -f1) reports/s;" \
            "ratio to the presenting reader $(column_of "$RATES_TSV" "$stream" "$rate" 9 | stats);" \
            "to the bare reader $(column_of "$RATES_TSV" "$stream" "$rate" 7 | median);" \
            "vantorel $(column_of "$RATES_TSV" "$stream" "$rate" 5 | median) ms/s," \
            "presenting reader $(column_of "$RATES_TSV" "$stream" "$rate" 8 | median) ms/s," \
            "bare reader $(column_of "$RATES_TSV" "$stream" "$rate" 6 | median) ms/s"
    done
    if [ -n "$(column_of "$RATES_TSV" "${stream}_analysis" 1000 5)" ]; then
        say "cpu_${stream}_1000_analysis_open: vantorel $(column_of "$RATES_TSV" "${stream}_analysis" 1000 5 | stats) ms/s," \
            "against $(column_of "$RATES_TSV" "$stream" 1000 5 | median) ms/s with it closed;" \
            "ratio to the presenting reader $(column_of "$RATES_TSV" "${stream}_analysis" 1000 9 | stats)"
    fi
done
say "latency_presenting_reader_idle: median $(column_of "$PAINTS_TSV" presenting_idle - 5 | stats) ms," \
    "max $(column_of "$PAINTS_TSV" presenting_idle - 6 | sort -g | tail -n1) ms"
for stream in idle $STREAMS; do
    for rate in $(if [ "$stream" = idle ]; then echo -; else rates_of "$stream"; fi); do
        say "frames_${stream}_$rate: $(column_of "$PAINTS_TSV" "$stream" "$rate" 4 | stats) frames/s;" \
            "report to screen: median $(column_of "$PAINTS_TSV" "$stream" "$rate" 5 | stats) ms," \
            "max $(column_of "$PAINTS_TSV" "$stream" "$rate" 6 | sort -g | tail -n1) ms"
    done
done
fi

# --- burst ----------------------------------------------------------------
if wanted burst; then
services_start joystick:12:4:1 || exit 1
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
fi

# --- idle -----------------------------------------------------------------
# 30 s with nothing changing, RUNS times, bare_reader.exe and
# presenting_reader.exe beside the program: what the readers cost is Wine's own
# housekeeping (neither loads XInput, so for the XInput pad it is no floor).
idle_run() {
    local what=$1 devices=$2 upid a0 a1 b0 b1 c0 c1 run
    services_start "$devices" || return 1
    reader_start || return 1
    present_start || return 1
    app_start "$E2E_OUT/idle" || return 1
    upid=$(app_unix_pid)
    # Past the few seconds in which the program looks again after the device notices that
    # come with its start.
    sleep 5
    for run in $(seq 1 "$RUNS"); do
        a0=$(cpu_ns "$upid"); b0=$(cpu_ns "$READER_UPID"); c0=$(cpu_ns "$PRESENT_UPID")
        sleep 30
        a1=$(cpu_ns "$upid"); b1=$(cpu_ns "$READER_UPID"); c1=$(cpu_ns "$PRESENT_UPID")
        printf '%s\t%s\t-\t%s\t%s\t%s\n' "$run" "$what" "$(ms_of_ns $((a1 - a0)))" "$(ms_of_ns $((b1 - b0)))" \
            "$(ms_of_ns $((c1 - c0)))" >>"$IDLE_TSV"
    done
    say "idle_$what: cpu over 30 s: vantorel $(column_of "$IDLE_TSV" "$what" - 4 | stats) ms," \
        "presenting reader $(column_of "$IDLE_TSV" "$what" - 6 | stats) ms," \
        "bare reader $(column_of "$IDLE_TSV" "$what" - 5 | stats) ms"
    app_close
    present_stop
    reader_stop
}
if wanted idle; then
IDLE_TSV="$E2E_OUT/idle.tsv"
printf 'run\twhat\t-\tvantorel_ms\treader_ms\tpresenting_ms\n' >"$IDLE_TSV"
idle_run hid_pad joystick:12:4:1
idle_run xinput_pad gamepad
idle_run splash ""
fi

services_stop

say "load: $(cut -d' ' -f1-3 /proc/loadavg) (1, 5, 15 min) at the end"
echo
cat "$REPORT"
}

# Everything runs from here, so an edit of this file during a run cannot derail it.
main "$@"
exit $?
