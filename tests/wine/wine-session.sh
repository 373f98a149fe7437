#!/usr/bin/env bash
# The wine test session: one Wine prefix and one Xvfb display, set up once per test run
# and shared by every test that runs under Wine (the first start of a prefix is slow).
#   wine-session.sh start DIR   fresh prefix in DIR/prefix, display name in DIR/display
#   wine-session.sh stop DIR    ends the session's wineserver and display, removes DIR
set -uo pipefail
source "$(dirname "$0")/../support/xvfb.sh"
action=${1:?usage: wine-session.sh start|stop DIR}
dir=${2:?usage: wine-session.sh start|stop DIR}
export WINEPREFIX=$dir/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's menu integration writes the entries of a test's shortcuts here, not among the
# user's own (disabling it instead leaves a test's output handle with Wine's desktop).
export XDG_DATA_HOME=$dir/xdg/data XDG_CONFIG_HOME=$dir/xdg/config
export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
screen=${CN_SCREEN:-1600x1000x24}

# Ends what a session started, also one left over by a test run that was cut short.
stop() {
    [ -d "$WINEPREFIX" ] && timeout 20 wineserver -k 2>/dev/null
    for started in keeper wineserver xvfb; do
        [ -s "$dir/$started.pid" ] && kill "$(cat "$dir/$started.pid")" 2>/dev/null
    done
    rm -rf "$dir"
}

start() {
    stop
    mkdir -p "$dir"
    # Detached, so the test that starts the session does not wait on it.
    start_xvfb "$dir" setsid || exit 1
    echo "$xvfb_pid" >"$dir/xvfb.pid"
    echo "$DISPLAY" >"$dir/display"
    # The pointer waits in a corner no test window covers: a window mapped under it would
    # report the pointer's place to Wine and undo a cursor position a test has just set.
    IFS=x read -r screen_width screen_height _ <<<"$screen"
    xdotool mousemove "$((screen_width - 1))" "$((screen_height - 1))" 2>/dev/null

    wineboot -i </dev/null >"$dir/wineboot.log" 2>&1 || {
        echo "wine-session: wineboot failed" >&2
        cat "$dir/wineboot.log" >&2
        exit 1
    }
    # The prefix's own desktop folder: Wine links it to the home folder, where a test's
    # shortcuts would land among the user's files.
    for link in "$WINEPREFIX"/drive_c/users/*/Desktop; do
        [ -L "$link" ] && rm "$link" && mkdir "$link"
    done
    # A CJK font in the prefix's own font folder, whatever fontconfig offers.
    for font in /usr/share/fonts/truetype/wqy/wqy-zenhei.ttc; do
        [ -f "$font" ] && ln -sf "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
    done
    # One virtual desktop: Wine itself then decides which window is in front, with no
    # window manager in between, as on a Windows desktop.
    wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >>"$dir/wineboot.log" 2>&1
    wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "${screen%x*}" /f \
        >>"$dir/wineboot.log" 2>&1
    wineserver -w
    # Kept running between the tests, so each program starts quickly: the server, and a
    # resident console program that keeps Wine's own processes (the desktop, services)
    # alive, started here with their output away from any test's pipe.
    setsid wineserver -f -p </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/wineserver.pid"
    setsid sh -c 'tail -f /dev/null | wine cmd.exe' </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/keeper.pid"
    for _ in $(seq 200); do
        pgrep -f -u "$(id -u)" 'explorer.exe /desktop' >/dev/null && break
        sleep 0.05
    done
    echo "wine-session: prefix $WINEPREFIX on display $DISPLAY"
}

case $action in
start) start ;;
stop) stop ;;
*)
    echo "usage: wine-session.sh start|stop DIR" >&2
    exit 2
    ;;
esac
