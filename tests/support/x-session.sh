#!/usr/bin/env bash
# Runs a command in a private X session (its own Xvfb display and openbox), so tests that
# depend on which window is in front never disturb each other. Exits with the command's code.
set -uo pipefail
source "$(dirname "$0")/xvfb.sh"
work=$(mktemp -d)
cleanup() {
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

start_xvfb "$work" || exit 1
xvfb=$xvfb_pid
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
