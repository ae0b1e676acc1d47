#!/usr/bin/env bash
# Corvane end to end: SIGTERM (a logout, a service manager) while a request's
# dialog is open, and again while the "Invalid Input" alert is up over it. The
# requester reads end of file at once; the worker stays with its dialog, so
# the shut-down gives it the 15 s it is allowed, logs both of its lines last,
# and the agent ends with status 0 and no sanitizer report.
#   bash tests/e2e/corvane_shutdown_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
write_preferences writeLogFile true allowAlphaNumericPIN false
make_log_folder

request_told() { grep -q "went away" "$work/pin.out" 2>/dev/null; }

# terminate_with_dialog_open <what is open>
terminate_with_dialog_open() {
    local pid=$agent_pid start=$SECONDS
    kill -TERM "$pid"
    # At the start of the shut-down, not with the process after the worker's
    # 15 s; on a busy machine that start may take a few seconds.
    wait_for 8 request_told || fail "the requester still waits 8 s after SIGTERM ($1)"
    local status=0
    wait "${request_pids[pin]}" || status=$?
    unset "request_pids[pin]"
    [ "$status" -eq 1 ] && grep -q "went away" "$work/pin.out" \
        || fail "the requester did not read end of file ($1): status $status, $(cat "$work/pin.out")"

    corvane_wait_exit 60
    [ "$agent_status" -eq 0 ] || fail "the agent ended with status $agent_status ($1)"
    [ $((SECONDS - start)) -ge 14 ] || fail "the shut-down did not give the worker its 15 s ($1)"
    # The worker given up still waits with its dialog while the process ends;
    # a report from its thread may come while the main thread exits with 0.
    ! grep -qE 'Sanitizer|runtime error' "$work/agent.out" || fail "a sanitizer reported a fault ($1)"
    expect_launch_and_shut_down_lines "$pid"
}

corvane_start
request pin --title "PIN required" --primary "Please enter your PIN" --field PIN
dialog=$(window "PIN required")
type_into "$dialog" 12
terminate_with_dialog_open "a request's dialog"

corvane_start
request pin --title "PIN required" --primary "Please enter your PIN" --field PIN
dialog=$(window "PIN required")
type_into "$dialog" 1a
window "Invalid Input" >/dev/null
terminate_with_dialog_open "the Invalid Input alert"

echo "PASS: SIGTERM with a dialog or its alert open: the requester reads end of file at once, the agent exits 0 after 15 s with both shut-down lines last"
