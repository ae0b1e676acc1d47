#!/usr/bin/env bash
# Corvane end to end, how it ends: Yes in the Quit dialog while a request's
# dialog is open and a second request waits behind it ends the agent within
# about a second, the waiting request never taken; SIGTERM repeated all through
# the shut-down leaves the exit status 0 and the shut-down lines last.
#   bash tests/e2e/corvane_ending_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
write_preferences writeLogFile true
make_log_folder

expect_shut_down_lines_last() {
    local lines
    mapfile -t lines < <(log_lines_of "$1")
    [[ "${lines[-2]}" =~ $(server_line "$1" 'Shutting down ipc server\.\.\.') ]] || fail "no shut-down line last but one ($2)"
    [[ "${lines[-1]}" =~ $(server_line "$1" 'IPC server shutdown complete') ]] || fail "no shut-down complete line last ($2)"
}

# Quit with a request waiting behind the open dialog.
start_tray
corvane_start
pid=$agent_pid
wait_for_tray_item
request open --title "PIN required" --field PIN
window "PIN required" >/dev/null
request waiting --title "Waiting" --field PIN
sleep 0.3 # the second request is sent and waits
choose_tray_item 2
quit=$(window "Please confirm")
click_button "$quit" 2 # Yes
yes_at=$(date +%s%3N)
wait_for 20 agent_gone || fail "the agent still runs 20 s after Yes"
elapsed=$(($(date +%s%3N) - yes_at))
echo "the agent ended $elapsed ms after Yes"
[ "$elapsed" -lt 2500 ] || fail "the agent ended $elapsed ms after Yes, not within about a second"
corvane_wait_exit 1
[ "$agent_status" -eq 0 ] || fail "the agent ended with status $agent_status after Yes"
status=0
wait "${request_pids[waiting]}" || status=$?
unset "request_pids[waiting]"
[ "$status" -eq 1 ] && grep -q "went away" "$work/waiting.out" \
    || fail "the waiting requester did not read end of file: status $status, $(cat "$work/waiting.out")"
grep -q 'Waiting' "$work/ui-state" 2>/dev/null && fail "the waiting request's dialog was shown"
expect_shut_down_lines_last "$pid" "Quit"
kill "$trayer_pid" 2>/dev/null || true
trayer_pid=

# SIGTERM, then again every 10 ms until the agent has gone.
for run in 1 2 3; do
    corvane_start
    pid=$agent_pid
    kill -TERM "$pid"
    while kill -TERM "$pid" 2>/dev/null; do
        sleep 0.01
    done
    corvane_wait_exit 1
    [ "$agent_status" -eq 0 ] || fail "run $run: SIGTERM repeated during the shut-down ended the agent with status $agent_status"
    expect_shut_down_lines_last "$pid" "run $run"
done

echo "PASS: Yes with a request waiting behind the open dialog ends the agent within about a second; repeated SIGTERM during the shut-down leaves status 0"
