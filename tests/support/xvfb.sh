# Sourced by the scripts that run tests on a display of their own (x-session.sh,
# ../wine/wine-session.sh).
#
# start_xvfb DIR [LAUNCHER...]: starts Xvfb on a free display with the screen $CN_SCREEN
# (1600x1000x24 unless set), its log in DIR/xvfb.log, through LAUNCHER when given (setsid
# detaches it). Sets xvfb_pid and exports DISPLAY; prints the log and returns 1 when the
# server does not come up within 10 s.
start_xvfb() {
    local dir=$1
    shift
    "$@" Xvfb -displayfd 5 -screen 0 "${CN_SCREEN:-1600x1000x24}" -nolisten tcp -noreset \
        5>"$dir/display.fd" </dev/null >"$dir/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$dir/display.fd" ] && break
        sleep 0.05
    done
    if [ ! -s "$dir/display.fd" ]; then
        echo "Xvfb did not start:" >&2
        cat "$dir/xvfb.log" >&2
        return 1
    fi
    DISPLAY=":$(head -n1 "$dir/display.fd")"
    export DISPLAY
}
