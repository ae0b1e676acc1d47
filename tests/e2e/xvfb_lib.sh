# Shared by every end-to-end test; sourced, not run. The test defines `fail`
# and sets `work` (its scratch folder) before it calls start_xvfb.

# wait_for <seconds> <command...>: until the command succeeds, asking every 0.05 s.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.05
    done
}

xvfb_settled() {
    test -s "$work/display" || ! kill -0 "$xvfb_pid" 2>/dev/null
}

# start_xvfb: an X server on a free display, its pid in xvfb_pid and DISPLAY
# set to it; one that ends before it has a display (another test's server
# took the number first) is started again.
start_xvfb() {
    local try
    for try in 1 2 3; do
        Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
        xvfb_pid=$!
        wait_for 60 xvfb_settled || break
        if test -s "$work/display"; then
            export DISPLAY=":$(head -n1 "$work/display")"
            return 0
        fi
    done
    cat "$work/xvfb.log" >&2
    fail "Xvfb did not start"
}
