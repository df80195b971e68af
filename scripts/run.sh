#!/usr/bin/env bash
# Sets up what is missing, builds vantorel.exe and runs it under Wine. On a
# machine without a display it runs on a virtual one (Xvfb), saves a
# screenshot to build/screenshot.png after a few seconds and closes it.
#
# usage: scripts/run.sh [seconds on a virtual display, default 5]
set -euo pipefail
. "$(dirname "$0")/common.sh"

ensure_packages $PACKAGES_BUILD $PACKAGES_WINE
build_windows

export WINEPREFIX="$ROOT/build/wine-run/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
mkdir -p "$ROOT/build/wine-run"
if ! [ -f "$WINEPREFIX/system.reg" ]; then
    log "creating the Wine prefix (first start is slow)"
    wine wineboot -i >/dev/null 2>&1
    # Without a window manager (Xvfb) Wine draws the window frames itself.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /t REG_SZ /d N /f >/dev/null 2>&1
    wineserver -w
fi
EXE="$ROOT/build/windows/vantorel.exe"
DRIVER="$ROOT/build/windows/tests/e2e/vdriver.exe"
cd "$ROOT/build/wine-run"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    log "running vantorel.exe on $DISPLAY (working directory build/wine-run)"
    exec wine "$EXE"
fi

seconds=${1:-5}
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do [ -s display.txt ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 display.txt)"
log "no display: running on Xvfb $DISPLAY for $seconds s"
wine "$EXE" >stdout.txt 2>stderr.txt &
app=$!
hwnd=$(wine "$DRIVER" find VantorelClass Vantorel 30000 | tr -d '\r' | sed -n 's/^hwnd=//p')
sleep "$seconds"
if [ -n "$hwnd" ]; then
    rect=$(wine "$DRIVER" info "$hwnd" | tr -d '\r' | sed -n 's/^window=//p')
    # shellcheck disable=SC2086
    set -- $rect
    import -display "$DISPLAY" -window root -crop "$(($3 - $1))x$(($4 - $2))+$1+$2" +repage "$ROOT/build/screenshot.png"
    log "screenshot saved to build/screenshot.png"
    wine "$DRIVER" close "$hwnd" >/dev/null
fi
wait $app && code=0 || code=$?
log "vantorel.exe exited with code $code; its stdout is in build/wine-run/stdout.txt"
exit "$code"
