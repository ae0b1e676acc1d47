#!/usr/bin/env bash
# Corvane end to end: the limit of open files (RLIMIT_NOFILE).
# Started with a soft limit of 16 under a high hard limit, the agent raises
# its soft limit at launch: with an idle connection held beside the one that
# asks, it shows the dialog, answers it, and ends on SIGTERM with status 0.
# Under a hard limit too low for what it holds once it serves and what its
# toolkit needs beside, it refuses to start: one ERROR line that names the
# limit and the least it needs (on standard error too: its root holds no
# journal socket), status 1, no socket.
#   bash tests/e2e/corvane_open_file_limit_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
holder=$(dirname "$requester")/corvane-hold-connections
[ -x "$holder" ] || fail "$holder is missing; build the corvane-hold-connections target"
write_preferences writeLogFile true
make_log_folder

[ "$(ulimit -Hn)" -ge 1024 ] || fail "the test needs a hard limit of open files of 1024 at least, not $(ulimit -Hn)"
ulimit -Sn 16
corvane_start
ulimit -Sn "$(ulimit -Hn)"
"$holder" "$XDG_RUNTIME_DIR/T8NWQ3HZ5B.IPC.CRVN" 2 "PIN required" >"$work/held.out" 2>&1 &
holder_pid=$!
request_pids[held]=$holder_pid
holds_both() { grep -qx 'held 2' "$work/held.out"; }
wait_for 20 holds_both || fail "the requester could not connect: $(cat "$work/held.out")"
kill -USR1 "$holder_pid"
dialog=$(window "PIN required")
type_into "$dialog" 1234
press_key "$dialog" Return
answered() { grep -qx 'button: 1 text: 1234' "$work/held.out"; }
wait_for 20 answered || fail "no reply to the dialog: $(cat "$work/held.out")"
kill -TERM "$agent_pid"
first=$agent_pid
corvane_wait_exit 20
[ "$agent_status" -eq 0 ] || fail "the agent started with a soft limit of 16 ended with status $agent_status"
wait "$holder_pid" || fail "the requester failed: $(cat "$work/held.out")"
unset "request_pids[held]"
expect_launch_and_shut_down_lines "$first"

least=64
for hard in 8 $((least - 1)); do
    ( ulimit -n "$hard"; agent_exec ) >"$work/refused.out" 2>&1 &
    agent_pid=$!
    refused=$agent_pid
    corvane_wait_exit 30
    [ "$agent_status" -eq 1 ] || fail "under a hard limit of $hard the agent ended with status $agent_status, expected 1"
    message="Corvane cannot start: its limit of open files \(RLIMIT_NOFILE\) is $hard, and it needs at least $least"
    expect_lines "$refused" "$(file_line ERROR 'Corvane/Implementation/Source/[A-Za-z]+\.cpp' "$refused" "$message")"
    id=$(printf '%X' "$refused")
    grep -qE "^Corvane\[$refused\]: \[ERROR @ Corvane/Implementation/Source/[A-Za-z]+\.cpp,[0-9]+ $id,$id\] $message\$" \
        "$work/refused.out" || fail "the refusal is not on standard error under a hard limit of $hard: $(cat "$work/refused.out")"
    [ "$(wc -l <"$work/refused.out")" -eq 1 ] || fail "more than the refusal on standard error: $(cat "$work/refused.out")"
    ! agent_serves || fail "a socket is left under a hard limit of $hard"
done
echo "PASS: a soft limit of 16 is raised and the agent serves and ends with 0; under a hard limit below $least it refuses with its line and status 1"
