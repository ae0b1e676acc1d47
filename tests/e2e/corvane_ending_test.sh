#!/usr/bin/env bash
# Corvane end to end, how it ends: Yes in the Quit dialog while a request's
# dialog is open and a second request waits behind it shuts the agent down
# within 8 s (about a second on a quiet machine; a shut-down that took the
# waiting request would give its worker up only after 15 s), the waiting
# request never taken; SIGTERM repeated all through the shut-down leaves the
# exit status 0 and the shut-down lines last.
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
# Sent before Yes, however long the requester takes to start: it waits in
# poll for its reply.
request_sent() { [[ $(cat "/proc/${request_pids[waiting]}/wchan" 2>/dev/null) == *poll* ]]; }
wait_for 20 request_sent || fail "the second requester did not send its request"
choose_tray_item 2
quit=$(window "Please confirm")
click_button "$quit" 2 # Yes
yes_at=$(date +%s%3N)
# What is timed is the shut-down: one that took the waiting request would
# give its worker up after 15 s. The process's exit after it (a sanitizer's
# leak scan) is not.
shut_down() { logged "$(server_line "$pid" 'IPC server shutdown complete')"; }
wait_for 20 shut_down || fail "the shut-down has not ended 20 s after Yes"
elapsed=$(($(date +%s%3N) - yes_at))
echo "the shut-down ended $elapsed ms after Yes"
[ "$elapsed" -lt 8000 ] || fail "the shut-down ended $elapsed ms after Yes, as if it gave its worker up"
corvane_wait_exit 60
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

echo "PASS: Yes with a request waiting behind the open dialog shuts the agent down within 8 s, the waiting request never taken; repeated SIGTERM during the shut-down leaves status 0"
