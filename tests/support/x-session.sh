#!/usr/bin/env bash
# Runs a command in a private X session (its own Xvfb display and openbox), so tests that
# depend on which window is in front never disturb each other. Exits with the command's code.
set -uo pipefail
work=$(mktemp -d)
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 5 -screen 0 "${CN_SCREEN:-1600x1000x24}" -nolisten tcp -noreset \
    5>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for _ in $(seq 200); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
if [ ! -s "$work/display" ]; then
    echo "x-session: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM

# openbox runs the --startup command once it manages windows; _NET_SUPPORTING_WM_CHECK
# appears earlier, and a window mapped in between may never be framed.
openbox --sm-disable --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
wm=$!
for _ in $(seq 200); do
    [ -e "$work/wm-ready" ] && break
    sleep 0.05
done

"$@"
rc=$?
if [ $rc -ne 0 ] && [ -s "$work/openbox.log" ]; then
    echo "--- openbox log ---" >&2
    tail -n 20 "$work/openbox.log" >&2
fi
exit $rc
