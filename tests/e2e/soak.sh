#!/usr/bin/env bash
# Soak: vantorel.exe under Wine with a joystick whose every control changes
# at every update, for DURATION seconds. Every 5 s the exe's memory (VmRSS of
# its Wine process, and Wine's own working-set figure) and its GDI and USER
# object counts (GetGuiResources, where Wine answers it) are sampled; none of
# them may grow from the first sample after the warm-up to the last.
#
# usage: soak.sh [DURATION seconds, default 60]
# Writes build/e2e-soak/samples.csv.
set -u

HERE=$(cd "$(dirname "$0")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
: "${E2E_OUT:=$ROOT/build/e2e-soak}"
DURATION=${1:-60}
# Memory that a run may gain after the warm-up: Wine's heaps grow in steps of
# this order while caches settle; a leak per report or per paint at the rates
# here (thousands a second) passes it within seconds.
ALLOWED_GROWTH_KIB=${ALLOWED_GROWTH_KIB:-1024}
# The first actuation test (started at 0 s, ended about 5 s after) draws its
# texts and writes the score file for the first time: Wine's caches and the
# C runtime's file buffers grow once then, which is not a leak.
WARMUP=20
export E2E_OUT
mkdir -p "$E2E_OUT"
# shellcheck source=lib.sh
. "$HERE/lib.sh"
CURRENT_TEST=soak

main() {
    trap e2e_cleanup EXIT
    xvfb_start || exit 1
    prefix_create
    services_start joystick:12:2:1 || exit 1
    app_start "$E2E_OUT/app" || exit 1
    local upid
    upid=$(app_unix_pid)
    if [ -z "$upid" ]; then
        fail "the exe's Wine process"
        exit 1
    fi
    local csv="$E2E_OUT/samples.csv"
    echo "seconds,rss_kib,working_set_kib,gdi,user" >"$csv"
    pad_nowait "flood 0 $(((DURATION + WARMUP) * 1000))"
    # The actuation test runs now and then, so its painting and the score file
    # are part of the soak too.
    driver click "$APP_HWND" 400 570 >/dev/null
    local start t=0 g
    start=$(date +%s)
    while [ "$t" -le $((DURATION + WARMUP)) ]; do
        g=$(driver gui "$APP_HWND")
        echo "$t,$(rss_kib "$upid"),$(($(value working_set "$g") / 1024)),$(value gdi "$g"),$(value user "$g")" >>"$csv"
        if [ $((t % 20)) = 10 ]; then driver click "$APP_HWND" 400 570 >/dev/null; fi
        sleep 5
        t=$(($(date +%s) - start))
    done
    cat "$csv"
    check_eq "the program still answers" 1 "$(value exists "$(driver info "$APP_HWND")")"

    # From the first sample at or after the warm-up to the last.
    local first last
    first=$(awk -F, -v w="$WARMUP" 'NR > 1 && $1 >= w { print; exit }' "$csv")
    last=$(tail -n1 "$csv")
    local f_rss l_rss f_ws l_ws f_gdi l_gdi f_user l_user
    IFS=, read -r _ f_rss f_ws f_gdi f_user <<<"$first"
    IFS=, read -r _ l_rss l_ws l_gdi l_user <<<"$last"
    check_true "VmRSS does not grow ($f_rss -> $l_rss KiB)" [ $((l_rss - f_rss)) -le "$ALLOWED_GROWTH_KIB" ]
    check_true "working set does not grow ($f_ws -> $l_ws KiB)" [ $((l_ws - f_ws)) -le "$ALLOWED_GROWTH_KIB" ]
    if [ "$f_gdi" = 0 ] && [ "$l_gdi" = 0 ]; then
        echo "  (GetGuiResources answers 0 under this Wine: GDI counts not available)"
    else
        check_true "GDI objects do not grow ($f_gdi -> $l_gdi)" [ "$l_gdi" -le "$f_gdi" ]
        check_true "USER objects do not grow ($f_user -> $l_user)" [ "$l_user" -le "$f_user" ]
    fi
    local tests
    tests=$(grep -c "Test complete" "$APP_DIR/stdout.txt")
    echo "  actuation tests completed during the soak: $tests"
    app_close
    echo "soak: $E2E_PASSED passed, $E2E_FAILED failed"
    [ "$E2E_FAILED" -eq 0 ]
}

main "$@"
exit $?
