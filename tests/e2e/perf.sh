#!/usr/bin/env bash
# Measurements of vantorel.exe under Wine, side by side in one run. They
# report figures; none of them fails the build.
#
#   start-up     process start to the window showing, against bare_window.exe
#   paint        one full WM_PAINT of 64 tiles, driven by the driver
#   cpu          the exe's CPU time over 10 s idle and 10 s of a pad that
#                changes every control at every SDL update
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

# --- CPU under a pad changing as fast as the stack delivers ----------------
# 12 buttons and 2 axes changing about 900 times a second: some 12,600
# reports/s, which winebus hands on in full (a second reader counts them).
services_start joystick:12:2:1 || exit 1
app_start "$E2E_OUT/app" || exit 1
upid=$(app_unix_pid)
hz=$(getconf CLK_TCK)
if [ -n "$upid" ]; then
    c0=$(cpu_ticks "$upid")
    sleep 10
    c1=$(cpu_ticks "$upid")
    say "cpu_idle_10s_ms: $(((c1 - c0) * 1000 / hz))"

    # A second raw-input reader counts what the stack delivers meanwhile.
    driver rawwatch 10500 quiet >"$E2E_OUT/rawwatch.txt" &
    watch=$!
    sleep 0.3
    before_flood=$(floods_done)
    c0=$(cpu_ticks "$upid")
    pad_nowait "flood 0 10000"
    wait_for "flood done" 30 floods_above "$before_flood"
    c1=$(cpu_ticks "$upid")
    wait "$watch"
    flood=$(grep '^flood done' "$VJOY_STATUS" | tail -n1)
    reports=$(value reports "$(tr -d '\r' <"$E2E_OUT/rawwatch.txt")")
    say "cpu_flood_10s_ms: $(((c1 - c0) * 1000 / hz)) ($flood; reports delivered to a second reader: $reports)"
else
    say "cpu: the exe's Wine process was not found"
fi
check_eq "responsive after the flood" 1 "$(value exists "$(driver info "$APP_HWND")")"

app_close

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
services_stop

echo
cat "$REPORT"
}

# Everything runs from here, so an edit of this file during a run cannot derail it.
main "$@"
exit $?
