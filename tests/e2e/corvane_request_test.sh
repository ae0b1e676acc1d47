#!/usr/bin/env bash
# corvane-request end to end, when it cannot reach the agent: a runtime folder
# opened to others while the agent serves is named with its fault, not taken
# for a missing agent; once the agent has gone, the requester says that no
# agent is running and which socket it tried.
#   bash tests/e2e/corvane_request_test.sh <build dir>
source "$(dirname "$0")/corvane_lib.sh"
corvane_setup "$1"
corvane_start

chmod 755 "$XDG_RUNTIME_DIR"
status=0
"$requester" --timeout 20 --title "Refused" >"$work/refused.out" 2>&1 || status=$?
chmod 700 "$XDG_RUNTIME_DIR"
[ "$status" -eq 1 ] || fail "a requester in a refused folder ended with status $status"
grep -qF "cannot reach the agent: the runtime folder $XDG_RUNTIME_DIR is open to group or others (mode 755" \
    "$work/refused.out" || fail "the requester did not name the folder's fault: $(cat "$work/refused.out")"
grep -q "no agent is running" "$work/refused.out" && fail "the requester took the refused folder for a missing agent"
no_window_titled "Refused" || fail "a request from a refused folder was shown"

kill -TERM "$agent_pid"
corvane_wait_exit 60 # not a timing check: a sanitized agent on a busy machine ends slowly
status=0
"$requester" --timeout 20 --title "Gone" >"$work/gone.out" 2>&1 || status=$?
[ "$status" -eq 1 ] || fail "a requester without an agent ended with status $status"
[ "$(cat "$work/gone.out")" = "corvane-request: no agent is running (cannot connect to $XDG_RUNTIME_DIR/T8NWQ3HZ5B.IPC.CRVN: No such file or directory)" ] \
    || fail "the requester without an agent said: $(cat "$work/gone.out")"
echo "PASS: the requester names a refused runtime folder, and the socket it tried when no agent runs"
